// A wizard on a temporary C: drive, driven through its controls' names, with every
// prompt answered and recorded.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/Main.h"
#include "win/testing/ScriptedDialogs.h"
#include "win/testing/TempDrive.h"

namespace tavilo::testing {

class WizardTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        dialogs_ = std::make_unique<win::testing::ScriptedDialogs>();
        dialogs_->answerAlways(win::IDOK);
        form_ = std::make_unique<TfrmMain>();
        form_->show();
    }
    void TearDown() override {
        form_.reset();
        dialogs_.reset();
        TempDriveTest::TearDown();
    }

    TfrmMain& form() { return *form_; }

    template <class T = QWidget>
    T* control(const char* name) {
        T* found = form_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no control " << name;
        return found;
    }

    void click(const char* name) {
        auto* button = control<QAbstractButton>(name);
        if (button) QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    void type(const char* name, const QString& text) {
        auto* edit = control<QLineEdit>(name);
        if (!edit) return;
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    // Clicks a row of the file list, with Ctrl to add it to the selection.
    void clickRow(int row, bool addToSelection) {
        auto* list = control<QTreeWidget>("LVFiles");
        const QRect place = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                          addToSelection ? Qt::ControlModifier : Qt::NoModifier, place.center());
    }

    int page() { return form_->pagAll->currentIndex(); }

    // The texts of the prompts shown so far.
    std::vector<std::u16string> prompts() const {
        std::vector<std::u16string> texts;
        for (const auto& shown : dialogs_->shown()) texts.push_back(shown.request.text);
        return texts;
    }

    // Page 1 with folder, then Next.
    void searchFolder(const QString& folder) {
        type("txtSrc", folder);
        click("cmdNext");
    }

    // From page 1 to page 3 with every file of the folder selected.
    void arriveOnOptions(const QString& folder) {
        searchFolder(folder);
        ASSERT_EQ(page(), 1);
        click("ChkAll");
        click("cmdNext");
        ASSERT_EQ(page(), 2);
    }

    std::unique_ptr<win::testing::ScriptedDialogs> dialogs_;
    std::unique_ptr<TfrmMain> form_;
};

}  // namespace tavilo::testing
