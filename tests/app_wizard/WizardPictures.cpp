// Writes a PNG of each wizard page and of the prompt dialog into the build folder
// (TAVILO_PICTURE_DIR), so that a person can look at the wizard.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>

#include "QtEnvironment.h"
#include "WizardFixture.h"
#include "app/Main.h"
#include "ui/ListView.h"
#include "ui/PromptDialog.h"
#include "ui/ShellTree.h"
#include "win/Dialogs.h"

namespace tavilo::testing {
namespace {

class WizardPictures : public WizardTest {
  protected:
    void SetUp() override {
        WizardTest::SetUp();
        QDir().mkpath(QStringLiteral(TAVILO_PICTURE_DIR));
        writeFile("C:\\Văn bản\\Báo cáo tháng 8.doc", std::string(24576, 'd'));
        writeFile("C:\\Văn bản\\Bảng lương.xls", std::string(13824, 'x'));
        writeFile("C:\\Văn bản\\Giới thiệu.ppt", std::string(98304, 'p'));
        writeFile("C:\\Văn bản\\Trang chủ.htm", std::string(4210, 'h'));
        writeFile("C:\\Văn bản\\Hồ sơ\\Hợp đồng.rtf", std::string(7311, 'r'));
        writeFile("C:\\Văn bản\\Hồ sơ\\Ghi chú.txt", std::string(812, 't'));
    }

    // Saves the picture and checks that it shows the whole widget.
    void save(const QPixmap& picture, const QString& name, QSize size) {
        const QString path = QStringLiteral(TAVILO_PICTURE_DIR "/") + name;
        ASSERT_TRUE(picture.save(path, "PNG")) << path.toStdString();
        const QImage written(path);
        EXPECT_EQ(written.size(), size * picture.devicePixelRatio()) << name.toStdString();
    }

    void savePage(const QString& name) {
        QTest::qWait(20);  // let the lists and labels lay themselves out
        save(form().grab(), name, form().size());
    }
};

TEST_F(WizardPictures, WritesEveryPage) {
    ASSERT_TRUE(form().TreePath->selectPath("C:\\Văn bản"));
    savePage(QStringLiteral("wizard-1-folder.png"));

    click("cmdNext");
    ASSERT_EQ(page(), 1);
    clickRow(0, false);
    clickRow(1, true);
    savePage(QStringLiteral("wizard-2-files.png"));

    click("cmdNext");
    ASSERT_EQ(page(), 2);
    savePage(QStringLiteral("wizard-3-options.png"));
}

// A list long enough for both scroll bars, scrolled all the way to the right:
// the header goes along, so every column stays under its title.
TEST_F(WizardPictures, WritesTheListScrolledToTheRight) {
    for (int i = 1; i <= 40; ++i)
        writeFile("C:\\Văn bản\\Thư " + std::to_string(i) + ".txt", std::string(100 + i, 't'));
    ASSERT_TRUE(form().TreePath->selectPath("C:\\Văn bản"));
    click("cmdNext");
    ASSERT_EQ(page(), 1);
    QTest::qWait(20);
    QScrollBar* sideways = form().LVFiles->horizontalScrollBar();
    sideways->setValue(sideways->maximum());
    EXPECT_GT(sideways->value(), 0);
    savePage(QStringLiteral("wizard-2-files-scrolled.png"));
}

TEST_F(WizardPictures, WritesThePromptDialog) {
    // The on-screen presenter, with the dialog photographed before it is answered.
    const win::DialogPresenter scripted = win::SetDialogPresenter(ui::ShowDialogOnScreen);
    const auto photograph = [this](const QString& name) {
        ui_test::OnNextModal([this, name](QWidget* dialog) {
            QTest::qWait(20);
            save(dialog->grab(), name, dialog->size());
            if (auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("IDOK"))) ok->click();
        });
    };
    photograph(QStringLiteral("prompt-0-folder.png"));
    form().ShowPrompt(0);
    photograph(QStringLiteral("prompt-summary.png"));
    form().ShowPrompt(0,
                      std::u16string(u"Số file tìm thấy : <b>6</b><br>"
                                     u"Số file lựa chọn : <b>5</b><br>"
                                     u"Số file chuyển đổi thành công : <b>4</b> <br>"
                                     u"<font color=red>Số file xuất hiện lỗi : <b>1</b></font><br>"
                                     u"Số file chưa chuyển đổi : <b>1</b>"));
    win::SetDialogPresenter(scripted);
}

}  // namespace
}  // namespace tavilo::testing
