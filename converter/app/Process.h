// The progress window of a conversion run: which file is being converted, the
// stage reached inside it, two bars, and Pause/Continue and Exit. Its handler of
// WM_CONVERT_PROGRESS is also the run's only pause point: while paused it keeps
// the events flowing and does not return, so the sender waits inside its send.
//
// Exit ("Kết thúc") ends a pause and asks the run to stop after the file it is
// converting. Window managers offer a close button and Alt+F4 even where the
// window asks for none: such a close request acts as Exit, and the window stays
// until the run closes it with CloseAfterRun.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <string>
#include <vector>

#include "app/VRControls.h"
#include "conversion/State.h"
#include "ui/Form.h"
#include "ui/GraphicButton.h"
#include "win/Messages.h"

namespace tavilo {

class TfrmProcess : public ui::Form {
    Q_OBJECT
  public:
    explicit TfrmProcess(QWidget* parent = nullptr);

    QLabel* lblFile;
    TVRHTMLLabel* lblWhat;
    QProgressBar* ProFile;
    TVRHTMLLabel* lblCommon;
    QLabel* lblNumber;
    QProgressBar* ProDocs;
    ui::GraphicButton* cmdExit;
    ui::GraphicButton* cmdPause;

    // The four stage texts in use; empty until first chosen.
    std::vector<std::string> StageCaptions;

    void FormShow();
    void WMConvertProgress(win::WPARAM fileIndex, win::LPARAM stage);
    void cmdPauseClick();
    void cmdExitClick();

    // Hides the window at the end of a run (the only close that is not a stop
    // request).
    void CloseAfterRun();

  protected:
    win::LRESULT WndProc(unsigned msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void ShowNewFile(std::size_t index, std::size_t count);
    void ShowStage(win::LPARAM stage);
    void ChooseStageCaptions();

    bool closingAfterRun_ = false;
};

// The four stage texts for a file kind; empty for plain text, which sends no
// stages and keeps the texts in use.
const std::vector<std::string>& StageCaptionsForKind(std::uint8_t fileKind);

extern TfrmProcess* frmProcess;

}  // namespace tavilo
