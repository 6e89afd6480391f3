// The wizard's frame, first and second pages, driven headless by control names.
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QCheckBox>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "WizardFixture.h"
#include "app/Main.h"
#include "conversion/State.h"
#include "ole/automation/Automation.h"
#include "ui/GraphicButton.h"
#include "ui/ListView.h"
#include "ui/Panel.h"
#include "ui/ShellTree.h"
#include "win/Files.h"

namespace tavilo::testing {
namespace {

// Written with capitals and no trailing backslash, but the wizard records it lower-cased with a
// backslash added, as the SourceRoot and row checks below show.
const QString kFolder = QStringLiteral("C:\\Docs");

// Just enough of a Word server to open a document: Visible, Documents and Open,
// all answered by the application object. The journal records the calls.
class WordServer : public ole::DispatchObject {
  public:
    // The process is handed to DispatchObject, so the journal can attribute each call to this
    // server.
    explicit WordServer(std::shared_ptr<ole::ServerProcess> process)
        : DispatchObject(std::move(process)) {}
    std::string_view ClassName() const override { return "Application"; }

  protected:
    // The table is built once and shared by every instance. Reading Documents returns the
    // application itself, so Documents.Open resolves to Open on this same object. Setting Visible
    // is accepted and ignored.
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<WordServer>()
                .GetPut(
                    "Visible", [](WordServer&, ole::Call&) { return true; },
                    [](WordServer&, ole::Call&) {})
                .Get("Documents",
                     [](WordServer& self, ole::Call&) { return self.shared_from_this(); })
                .Method("Open", [](WordServer&, ole::Call&) {}, {1, 1});
        return table;
    }
};

// This is a scoped registration. The constructor registers the server and then starts the journal,
// so only calls made while the object lives are recorded. The destructor stops the journal before
// unregistering. Without an instance, no Word server answers, which the popup test relies on
// staying silent.
class RegisteredWord {
  public:
    RegisteredWord() {
        ole::RegisterServer({"Word.Application",
                             ole::Guid::Of("{000209FF-0000-0000-C000-000000000046}"), "WINWORD.EXE",
                             [](const std::shared_ptr<ole::ServerProcess>& process) {
                                 return std::make_shared<WordServer>(process);
                             }});
        ole::Journal().Start();
    }
    ~RegisteredWord() {
        ole::Journal().Stop();
        ole::UnregisterServer("Word.Application");
    }
};

// Five files are written, but the default filter finds only three: a.doc, b.txt and Sub\c.xls. The
// lock file ~$a.doc and notes.pdf are left out. Several tests below count on this.
class WizardPagesTest : public WizardTest {
  protected:
    void SetUp() override {
        WizardTest::SetUp();
        writeFile("C:\\Docs\\a.doc", "aaa");
        writeFile("C:\\Docs\\Sub\\c.xls", "cc");
        writeFile("C:\\Docs\\b.txt", "b");
        writeFile("C:\\Docs\\~$a.doc", "lock");
        writeFile("C:\\Docs\\notes.pdf", "pdf");
    }

    // The columns are: 0 number, 1 name, 2 folder, 3 size in bytes, 4 result.
    QString cell(int row, int column) { return form().LVFiles->itemText(row, column); }
    // The Next caption changes from "Tiếp theo" to "Chuyển đổi" on the options page, so it shows
    // which page the buttons act for.
    QString nextCaption() { return control<ui::GraphicButton>("cmdNext")->caption(); }
};

TEST_F(WizardPagesTest, StartsOnTheFirstPageWithTheFormDefaults) {
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Tavilo Desktop 1.2   Version: 8/2004"));
    EXPECT_EQ(form().size(), QSize(598, 391));
    // Placed before the frame is known, so the frame's own margins may shift it a little.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The allowed drift is 8 pixels, summed over x and y.
    EXPECT_LE((form().frameGeometry().center() - screen.center()).manhattanLength(), 8)
        << "the wizard opens centred on the screen";
    EXPECT_EQ(page(), 0);
    EXPECT_FALSE(control("cmdBack")->isVisible());
    EXPECT_EQ(nextCaption(), QString::fromUtf8("Tiếp theo"));
    EXPECT_EQ(control<QLineEdit>("txtSrc")->text(), QStringLiteral("C:\\"));
    EXPECT_EQ(control<QLineEdit>("txtExt")->text(),
              QStringLiteral("*.doc;*.xls;*.ppt;*.html;*.htm;*.txt;*.rtf;"));
    EXPECT_TRUE(control<QAbstractButton>("chkSub")->isChecked());
    // These globals are set when the form is constructed; frmMain must point at the live form.
    EXPECT_EQ(TempFolder, "C:\\WINDOWS\\Temp\\");
    EXPECT_EQ(FileKind, 0);
    EXPECT_EQ(frmMain, &form());
}

TEST_F(WizardPagesTest, HeaderCaptionsAreConvertedFromTheirTcvn3Bytes) {
    auto* header = control<TVRHeader>("Hder");
    const QStringList expected = {QStringLiteral("STT"), QString::fromUtf8("Tên VB"),
                                  QString::fromUtf8("Thư mục"), QString::fromUtf8("K.Thước"),
                                  QString::fromUtf8("Kết quả")};
    // There are five sections, one for each list column.
    ASSERT_EQ(header->sectionCount(), 5);
    for (int section = 0; section < 5; ++section)
        EXPECT_EQ(header->sectionText(section), expected[section]) << section;
}

TEST_F(WizardPagesTest, WalksThroughThePagesAndBack) {
    searchFolder(kFolder);
    ASSERT_EQ(page(), 1);
    EXPECT_TRUE(prompts().empty());
    // The typed folder is stored lower-cased with a trailing backslash, so "C:\Docs" becomes
    // "c:\docs\".
    EXPECT_EQ(SourceRoot, "c:\\docs\\");
    EXPECT_TRUE(control("cmdBack")->isVisible());
    // Three files are found: the lock file and the PDF are not counted.
    ASSERT_EQ(form().FilesFound, 3);
    // "Sub" is met after b.txt, so its file comes last.
    const std::vector<QStringList> rows = {
        {"1", "a.doc", "c:\\docs\\", "3", "None"},
        {"2", "b.txt", "c:\\docs\\", "1", "None"},
        {"3", "c.xls", "c:\\docs\\Sub\\", "2", "None"},
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(cell(row, column), rows[row][column]) << row << "," << column;

    click("cmdNext");  // nothing selected: stays, and says why
    EXPECT_EQ(page(), 1);
    ASSERT_EQ(prompts().size(), 1u);
    // The prompt names the select-all box, telling the user how to proceed.
    EXPECT_NE(prompts()[0].find(u"Lựa chọn toàn bộ danh sách"), std::u16string::npos);

    // Clicking a row writes its full path into the status panel, after three leading spaces.
    clickRow(2, false);
    EXPECT_EQ(control<ui::Panel>("PanCode")->caption(), QStringLiteral("   c:\\docs\\Sub\\c.xls"));
    clickRow(0, true);
    click("cmdNext");
    ASSERT_EQ(page(), 2);
    EXPECT_EQ(nextCaption(), QString::fromUtf8("Chuyển đổi"));
    // The rows were clicked in the order 2 then 0, yet SelectedFiles follows list order: a.doc
    // comes before c.xls.
    EXPECT_EQ(SelectedFiles, (std::vector<std::string>{"c:\\docs\\a.doc", "c:\\docs\\Sub\\c.xls"}));
    // ListIndexMap gives the list row of each selected file, by its position in the selection.
    EXPECT_EQ(ListIndexMap, (std::vector<std::int32_t>{0, 2}));
    // There is one status per selected file, and each starts as "None".
    EXPECT_EQ(FileStatuses, (std::vector<std::string>{"None", "None"}));

    click("cmdBack");
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(nextCaption(), QString::fromUtf8("Tiếp theo"));
    EXPECT_EQ(form().LVFiles->rowCount(), 3);  // going back keeps the list and the selection
    EXPECT_TRUE(form().LVFiles->isRowSelected(2));
    click("cmdBack");
    EXPECT_EQ(page(), 0);
    EXPECT_FALSE(control("cmdBack")->isVisible());
}

// A user without a mouse: from the page's first input, Tab reaches Next on
// every page.
TEST_F(WizardPagesTest, TabReachesNextOnEveryPage) {
    // Keyboard focus only moves inside an active window, so Tab presses would go nowhere without
    // activation.
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    auto reachesNext = [&](QWidget* start) {
        start->setFocus();
        // The 40-press limit turns a focus cycle that skips Next into a failure rather than an
        // endless loop.
        for (int press = 0; press < 40; ++press) {
            QWidget* focused = QApplication::focusWidget();
            if (focused == form().cmdNext) return true;
            // Each press goes to whichever widget holds focus now, following the tab chain.
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        return false;
    };
    EXPECT_TRUE(reachesNext(form().txtSrc));
    searchFolder(kFolder);
    ASSERT_EQ(page(), 1);
    EXPECT_TRUE(reachesNext(form().LVFiles));
    click("ChkAll");
    click("cmdNext");
    ASSERT_EQ(page(), 2);
    EXPECT_TRUE(reachesNext(form().rbTCVN3));
}

TEST_F(WizardPagesTest, SelectAllTakesEveryRowWhateverIsSelected) {
    searchFolder(kFolder);
    clickRow(1, false);
    click("ChkAll");
    click("cmdNext");
    ASSERT_EQ(page(), 2);
    // The select-all box overrides the single selected row 1, so all three rows are taken.
    EXPECT_EQ(ListIndexMap, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_TRUE(form().SelectAll);
}

TEST_F(WizardPagesTest, WithoutSubfoldersTheSubfolderIsNotSearched) {
    click("chkSub");
    searchFolder(kFolder);
    ASSERT_EQ(page(), 1);
    // With subfolders off, Sub\c.xls is skipped, leaving a.doc and b.txt.
    EXPECT_EQ(form().FilesFound, 2);
    EXPECT_FALSE(form().IncludeSubfolders);
}

TEST_F(WizardPagesTest, KindBoxesEditTheFilterAndOnlyTheEditDecides) {
    const QString start = control<QLineEdit>("txtExt")->text();
    // Unticking a kind removes its patterns from the filter. Ticking it again appends them at the
    // end, so the original order is not restored.
    click("chWord");
    EXPECT_EQ(control<QLineEdit>("txtExt")->text(),
              QStringLiteral("*.xls;*.ppt;*.html;*.htm;*.txt;*.rtf;"));
    // The HTML box owns both *.html and *.htm.
    click("chHTML");
    EXPECT_EQ(control<QLineEdit>("txtExt")->text(), QStringLiteral("*.xls;*.ppt;*.txt;*.rtf;"));
    click("chWord");
    EXPECT_EQ(control<QLineEdit>("txtExt")->text(),
              QStringLiteral("*.xls;*.ppt;*.txt;*.rtf;*.doc;"));

    type("txtExt", QStringLiteral("*.PDF"));  // lower-cased, ";" appended
    searchFolder(kFolder);
    ASSERT_EQ(form().FilesFound, 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("notes.pdf"));
    // The typed filter remains in the edit and is not rebuilt from the boxes.
    EXPECT_NE(start, control<QLineEdit>("txtExt")->text());
}

TEST_F(WizardPagesTest, AnEmptyFilterListsEveryFileButLockFiles) {
    type("txtExt", QString());
    searchFolder(kFolder);
    // Four files are found: a.doc, b.txt, c.xls and notes.pdf. Only ~$a.doc is excluded.
    EXPECT_EQ(form().FilesFound, 4);
}

TEST_F(WizardPagesTest, RefusedFoldersShowTheirPromptAndStay) {
    writeFile("C:\\NON_UNICODE_BACKUP\\Docs\\a.doc", "old");
    writeFile("C:\\Error\\x.doc", "bad");
    const std::u16string missing = u"Không tồn tại thư mục này !";
    // The list covers an empty path, a missing folder, a relative path, a network share, a ".."
    // path, a backup folder name in either case and below it, and an existing "C:\Error". Each one
    // gets the same "missing folder" prompt.
    for (const char* folder :
         {"", "C:\\Nowhere", "Docs", "\\\\server\\Docs", "C:\\Docs\\..", "C:\\NON_UNICODE_BACKUP",
          "c:\\non_unicode_backup\\Docs", "C:\\Error"}) {
        // Counting the prompts before each attempt checks that each attempt adds exactly one
        // prompt.
        const std::size_t before = dialogs_->shown().size();
        searchFolder(QString::fromLatin1(folder));
        EXPECT_EQ(page(), 0) << folder;
        ASSERT_EQ(dialogs_->shown().size(), before + 1) << folder;
        EXPECT_EQ(dialogs_->shown().back().request.text, missing) << folder;
        EXPECT_EQ(dialogs_->shown().back().request.kind, "Prompt");
        EXPECT_TRUE(dialogs_->shown().back().request.html);
    }
}

// A folder without any document the filter takes: the user is told so and
// stays on the first page to pick another folder or filter.
TEST_F(WizardPagesTest, AFolderWithoutDocumentsSaysSoAndStays) {
    // No file in the folder matches *.ppt.
    type("txtExt", QStringLiteral("*.ppt;"));
    searchFolder(kFolder);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(form().FilesFound, 0);
    EXPECT_EQ(prompts(),
              (std::vector<std::u16string>{u"Không tìm thấy văn bản nào trong thư mục này !"}));
}

// The status line keeps the row last clicked until another row is clicked.
TEST_F(WizardPagesTest, ANewSearchKeepsTheStatusLine) {
    searchFolder(kFolder);
    clickRow(1, false);
    click("cmdBack");
    searchFolder(kFolder);
    // Row 1 was clicked before going back; the new search refills the list but leaves the panel
    // showing b.txt.
    EXPECT_EQ(control<ui::Panel>("PanCode")->caption(), QStringLiteral("   c:\\docs\\b.txt"));
}

// Scrolled sideways, the list takes its header along, so the row numbers and
// every other column stay under their titles.
TEST_F(WizardPagesTest, TheHeaderScrollsWithTheList) {
    // The extra files lengthen the list so that both scroll bars come into play.
    for (int i = 0; i < 40; ++i) writeFile("C:\\Docs\\more" + std::to_string(i) + ".doc", "x");
    searchFolder(kFolder);
    auto* list = control<QTreeWidget>("LVFiles");
    auto* header = control<TVRHeader>("Hder");
    // This lets the list lay out first; before that, the horizontal maximum could still be 0.
    QApplication::processEvents();
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    EXPECT_EQ(header->offset(), list->horizontalScrollBar()->value());
    list->horizontalScrollBar()->setValue(0);
    EXPECT_EQ(header->offset(), 0);
}

TEST_F(WizardPagesTest, AFolderEqualToTheDestinationShowsPromptOne) {
    // The destination is written in the same lower-case, backslash-ended form that the source
    // "C:\Docs" is turned into.
    control<QLineEdit>("txtDes")->setText(QStringLiteral("c:\\docs\\"));
    searchFolder(kFolder);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(prompts(), (std::vector<std::u16string>{u"Hãy chọn lại vị trí lưu kết quả !"}));
}

TEST_F(WizardPagesTest, TheTreeFillsTheFolderAndVirtualItemsEmptyIt) {
    auto* tree = control<ui::ShellTree>("TreePath");
    ASSERT_TRUE(tree->selectPath("C:\\Docs\\Sub"));
    EXPECT_EQ(control<QLineEdit>("txtSrc")->text(), QStringLiteral("C:\\Docs\\Sub"));
    // Selecting a virtual item clears txtSrc, and Next then reports a missing folder.
    tree->setCurrentItem(tree->topLevelItem(0));  // the desktop
    EXPECT_EQ(control<QLineEdit>("txtSrc")->text(), QString());
    click("cmdNext");
    EXPECT_EQ(prompts(), (std::vector<std::u16string>{u"Không tồn tại thư mục này !"}));
}

TEST_F(WizardPagesTest, FileResultsMarkTheRowsOfTheSelection) {
    searchFolder(kFolder);
    clickRow(0, false);
    clickRow(2, true);
    click("cmdNext");
    ASSERT_EQ(ListIndexMap, (std::vector<std::int32_t>{0, 2}));

    // The first number is a position in the selection, mapped through ListIndexMap. Position 1 is
    // row 2 and position 0 is row 0. Position 7 has no selected file.
    win::SendMessage(form().handle(), WM_FILE_RESULT, 1, 1);
    win::SendMessage(form().handle(), WM_FILE_RESULT, 0, 0);
    win::SendMessage(form().handle(), WM_FILE_RESULT, 7, 0);  // no such file: ignored
    form().hide();  // a hidden wizard still takes the messages
    win::SendMessage(form().handle(), WM_FILE_RESULT, 1, 0);
    EXPECT_EQ(FileStatuses, (std::vector<std::string>{"Converted", "Converted"}));
    EXPECT_EQ(cell(0, 4), QStringLiteral("Converted"));
    // Row 1 was never selected, so no message reaches it.
    EXPECT_EQ(cell(1, 4), QStringLiteral("None"));
    EXPECT_EQ(cell(2, 4), QStringLiteral("Converted"));
}

TEST_F(WizardPagesTest, PopupEntriesLookFilesUpWithoutCreatingAnything) {
    const std::u16string notFound = u"Không tìm thấy văn bản này !";
    searchFolder(kFolder);
    clickRow(2, false);
    auto* source = form().findChild<QAction*>(QStringLiteral("mnuSrc"));
    auto* converted = form().findChild<QAction*>(QStringLiteral("mnuDes"));
    ASSERT_TRUE(source && converted);

    // a.doc, b.txt and c.xls exist on disk, and no Word server is registered here.
    source->trigger();  // the file is there; no Word server answers, and that is silent
    EXPECT_TRUE(prompts().empty());
    // Roots under which a mapping with folder creation would make c:\out\Sub\.
    DestinationRoot = "c:\\out\\";
    // With nothing converted yet, the converted-file lookup fails and shows the prompt without
    // creating c:\out or c:\KetQua.
    converted->trigger();  // nothing converted yet
    EXPECT_EQ(prompts(), (std::vector<std::u16string>{notFound}));
    EXPECT_FALSE(win::DirectoryExists("c:\\out"));
    EXPECT_FALSE(win::DirectoryExists("c:\\KetQua"));

    // Next moves to the options page with only row 2 selected, so result position 0 refers to
    // c.xls.
    click("cmdNext");
    win::SendMessage(form().handle(), WM_FILE_RESULT, 0, 0);
    converted->trigger();  // written back in place by the run
    EXPECT_EQ(prompts().size(), 1u);

    // Once the source is deleted, the source lookup fails and adds a second "not found" prompt.
    ASSERT_TRUE(win::DeleteFile("c:\\docs\\Sub\\c.xls"));
    source->trigger();
    EXPECT_EQ(prompts(), (std::vector<std::u16string>{notFound, notFound}));
}

TEST_F(WizardPagesTest, OpenSourceFileOpensTheRowsFileInAVisibleWord) {
    writeFile("C:\\Docs\\Văn bản.doc", "v");
    searchFolder(kFolder);
    clickRow(3, false);
    // This guards that row 3 is the new file, so the Open argument check below tests the right
    // path.
    ASSERT_EQ(cell(3, 1), QString::fromUtf8("Văn bản.doc"));
    // It is registered only after the search, so the journal holds only the calls made by the menu
    // action.
    const RegisteredWord word;
    form().findChild<QAction*>(QStringLiteral("mnuSrc"))->trigger();
    EXPECT_TRUE(prompts().empty());
    const auto visible = ole::Journal().Calls("Visible");
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].kind, ole::InvokeKind::Put);
    const auto opened = ole::Journal().Calls("Open");
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(opened[0].args.size(), 1u);
    // The path reaches Word with its folder lower-cased and the Vietnamese name unchanged.
    EXPECT_EQ(opened[0].args[0].ToString(), u"c:\\docs\\Văn bản.doc");
}

TEST_F(WizardPagesTest, FrameAndListHaveTheirGivenSizes) {
    // The window is 391 pixels high, so the command strip takes the bottom 71 and the pages get
    // the 320 above it.
    EXPECT_EQ(control("PanCmd")->geometry(), QRect(0, 391 - 71, 598, 71));
    EXPECT_EQ(control("pagAll")->geometry(), QRect(0, 0, 598, 391 - 71));
    EXPECT_EQ(control("TreePath")->geometry(), QRect(0, 0, 200, 391 - 71));

    searchFolder(kFolder);
    ASSERT_EQ(page(), 1);
    auto* header = control<TVRHeader>("Hder");
    EXPECT_TRUE(header->font().bold());
    EXPECT_EQ(header->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(header->palette().color(QPalette::WindowText), QColor(Qt::blue));
    struct Column {
        int section;
        int width;
        Qt::Alignment alignment;
    };
    // Each first value is a header section size and each second is the list column width. The
    // number column is 2 narrower than its section, the result column 1 narrower, and the rest are
    // equal.
    const Column columns[] = {{32, 30, Qt::AlignLeft},
                              {120, 120, Qt::AlignLeft},
                              {290, 290, Qt::AlignLeft},
                              {70, 70, Qt::AlignRight},
                              {81, 80, Qt::AlignHCenter}};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(header->sectionSize(column), columns[column].section) << column;
        EXPECT_EQ(form().LVFiles->columnWidth(column), columns[column].width) << column;
        const auto alignment = Qt::Alignment(
            form().LVFiles->topLevelItem(0)->textAlignment(column) & Qt::AlignHorizontal_Mask);
        EXPECT_EQ(alignment, columns[column].alignment) << column;
    }
    // The list's own header is hidden, and the separate Hder header stands in for it.
    EXPECT_TRUE(form().LVFiles->isHeaderHidden());
}

TEST_F(WizardPagesTest, ResizingAHeaderSectionResizesItsColumn) {
    auto* header = control<TVRHeader>("Hder");
    header->resizeSection(2, 200);
    header->resizeSection(0, 40);
    EXPECT_EQ(form().LVFiles->columnWidth(2), 200);
    // A 40 section gives a 38 column, keeping the first column 2 narrower than its section, as
    // with 32 and 30 above.
    EXPECT_EQ(form().LVFiles->columnWidth(0), 38);
}

TEST_F(WizardPagesTest, ExitClosesTheWizard) {
    click("cmdExit");
    EXPECT_FALSE(form().isVisible());
}

TEST_F(WizardPagesTest, PromptShowsTheTextGivenOrElseTheIndexedText) {
    // A bare index shows the stored text for that index.
    form().ShowPrompt(2);
    // When a text is given, it is shown instead of the indexed text.
    form().ShowPrompt(0, u"Số file tìm thấy : <b>3</b><br>");
    // Narrow text is shown exactly as given; the character reference is kept as written.
    form().ShowPrompt(1, std::string_view("S&#7889; file"));
    // Index 9 shows nothing, so only three prompts are recorded.
    form().ShowPrompt(9);  // no such text: nothing is shown
    EXPECT_EQ(prompts(),
              (std::vector<std::u16string>{u"Hãy chọn bảng mã khác để thực hiện chuyển đổi !",
                                           u"Số file tìm thấy : <b>3</b><br>", u"S&#7889; file"}));
}

}  // namespace
}  // namespace tavilo::testing
