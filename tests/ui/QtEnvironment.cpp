/*
 * Owns the single QApplication of the GUI test program through a GoogleTest global environment: it
 * is built before the first test and destroyed after the last. OnNextModal polls every 5 ms for an
 * active modal widget and gives up after 5 s, so it only works while some event loop runs.
 * PixelsNear counts pixels within a per-channel tolerance.
 */
#include "QtEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

namespace ui_test {
namespace {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Static, because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { application_.reset(); }

  private:
    std::unique_ptr<QApplication> application_;
};

// Registering during static initialisation means SetUp runs before any test; GoogleTest owns the
// environment object.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void OnNextModal(std::function<void(QWidget* dialog)> action) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action = std::move(action)] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            // The timer is stopped before the action runs, so it cannot fire again inside any
            // modal loop the action opens; deleteLater frees the parentless timer on both
            // outcomes.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        } else if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog appeared";
        }
    });
    timer->start(5);
}

int PixelsNear(const QImage& image, QColor wanted) {
    constexpr int kTolerance = 60;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel must differ by less than 60. Navy (0,0,128) matches (50,40,180) because
            // 52 < 60, but not (0,0,190).
            if (std::abs(c.red() - wanted.red()) < kTolerance &&
                std::abs(c.green() - wanted.green()) < kTolerance &&
                std::abs(c.blue() - wanted.blue()) < kTolerance)
                ++count;
        }
    }
    return count;
}

}  // namespace ui_test
