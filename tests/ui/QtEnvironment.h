// Shared helpers of the GUI tests: one QApplication for the whole test program
// (made by QtEnvironment.cpp) and a way to act on a modal dialog once it is up.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <ostream>

// Readable values in the failure messages of GoogleTest.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace ui_test {

// Runs action on the next modal dialog as soon as it is shown. If none appears
// within a few seconds the test fails and open dialogs are rejected, so a test
// never hangs.
void OnNextModal(std::function<void(QWidget* dialog)> action);

// How many pixels of the image lie close to the colour (antialiased text included).
int PixelsNear(const QImage& image, QColor wanted);

}  // namespace ui_test
