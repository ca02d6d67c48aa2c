/*
 * Builds and drives a main window for tests. The constructors let a test prepare directories or
 * queue dialog answers, then create MainWindow from context, show it, and wait for it to be
 * exposed and, if asked, for the working files to finish loading. The helpers find controls by
 * objectName, click a button and wait for its caption to come back, look up menu items by caption,
 * fill the two input boxes and send a file drop. settleTasks runs the task pool and the event
 * queue together until neither has work left.
 */
#include "TestWindow.h"

#include "app/MainWindowUi.h"
#include "files/WorkingFiles.h"
#include "textbox/TextEditor.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

namespace rw {

// Passes programDir's path to a prepare that only takes a path. prepare is captured by reference;
// this holds because the delegated constructor calls it before it returns.
TestWindow::TestWindow(const std::function<void(const QString &)> &prepare, bool waitForLoader)
    : TestWindow(
          [&prepare](TestWindow &t) {
              if (prepare)
                  prepare(t.programDir.path());
          },
          waitForLoader) {}

// prepare runs before the window exists, so answers it queues in dialogs and changes it makes to
// context are already in place when MainWindow reads them.
TestWindow::TestWindow(const std::function<void(TestWindow &)> &prepare, bool waitForLoader) {
    if (prepare)
        prepare(*this);
    m_window = std::make_unique<MainWindow>(context);
    m_window->show();
    // A window that is never exposed only logs a warning; the test's own checks then fail.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the main window was not exposed");
    // Tests set the boxes themselves: let the start-up loader fill them first.
    if (waitForLoader && !QTest::qWaitFor([this] { return !m_window->workingFiles()->isLoading(); }, 60000))
        qWarning("the working files did not finish loading");
}

TestWindow::~TestWindow() = default;

QString TestWindow::status() {
    return m_window->ui().status();
}

// A missing button gives false at once. Otherwise qWaitFor polls the caption while processing
// events, until it matches or timeoutMs runs out.
bool TestWindow::waitForCaption(const QString &buttonName, const QString &caption, int timeoutMs) {
    auto *button = find<QAbstractButton>(buttonName);
    return button && QTest::qWaitFor([&] { return button->text() == caption; }, timeoutMs);
}

bool TestWindow::clickAndWait(const QString &buttonName, const QString &idleCaption, int timeoutMs) {
    auto *button = find<QAbstractButton>(buttonName);
    if (!button)
        return false;
    // Only the caption after the click is compared. A run that ends and restores idleCaption
    // before the first poll still counts as finished.
    QTest::mouseClick(button, Qt::LeftButton);
    return waitForCaption(buttonName, idleCaption, timeoutMs);
}

// Only the menu's direct actions are searched, by exact text; the first match is returned.
QAction *TestWindow::action(const QString &menuName, const QString &caption) {
    if (auto *menu = find<QMenu>(menuName)) {
        for (QAction *item : menu->actions()) {
            if (item->text() == caption)
                return item;
        }
    }
    qWarning("no item %s in %s", qPrintable(caption), qPrintable(menuName));
    return nullptr;
}

void TestWindow::setInputs(const QString &expression, const QString &source) {
    m_window->ui().expression->setPlainText(expression);
    m_window->ui().sourceText->setPlainText(source);
}

// Both events use data on the stack, which lasts through the two synchronous sendEvent calls. The
// enter event comes first, as in a real drag.
void TestWindow::dropFiles(const QStringList &paths, QWidget *target) {
    QWidget *on = target ? target : m_window.get();
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    const QPoint at = on->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(on, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(on, &dropped);
}

// waitForIdle only waits for the running tasks, but their results reach the window as posted
// events. Delivering those events can start new tasks, so the loop repeats until a full round
// leaves activeCount at zero.
void settleTasks(TaskPool &pool) {
    // A delivery may start another task (a load hands its text on), so go round until both are quiet.
    do {
        pool.waitForIdle();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    } while (pool.activeCount() > 0);
}

} // namespace rw
