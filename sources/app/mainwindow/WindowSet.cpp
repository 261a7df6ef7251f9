#include "app/mainwindow/WindowSet.h"

#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"

#include <QTimer>

#include <algorithm>

namespace {

// A new window is placed this far right and down of the one it was asked in, so that both are seen.
constexpr int CascadeStep = 32;

}  // namespace

WindowSet::WindowSet() = default;

WindowSet::~WindowSet() {
    // Each worker calls into its window: all of them stop before any window goes.
    stopWorkers();
}

TFrmMain& WindowSet::open() {
    m_windows.push_back(std::make_unique<AppWindows>());
    TFrmMain& window = m_windows.back()->frmMain();
    connect(&window, &TFrmMain::newWindowRequested, this, [this, &window] { openBeside(window); });
    connect(&window, &TFrmMain::closed, this, [this, &window] { closed(window); });
    return window;
}

std::vector<TFrmMain*> WindowSet::windows() const {
    std::vector<TFrmMain*> open;
    open.reserve(m_windows.size());
    for (const auto& windows : m_windows) {
        open.push_back(&windows->frmMain());
    }
    return open;
}

void WindowSet::stopWorkers() {
    for (const auto& windows : m_windows) {
        windows->frmMain().stopWorker();
    }
}

void WindowSet::openBeside(TFrmMain& from) {
    TFrmMain& window = open();
    window.move(from.pos() + QPoint(CascadeStep, CascadeStep));
    window.show();
}

void WindowSet::closed(TFrmMain& window) {
    // Not while the window is still in its close event: once that has returned, its worker is waited for (serving
    // the calls it still makes on the window) and the window and its dialogs go.
    QTimer::singleShot(0, this, [this, target = &window] {
        const auto found = std::find_if(m_windows.begin(), m_windows.end(),
                                        [target](const auto& windows) { return &windows->frmMain() == target; });
        if (found != m_windows.end() && !target->isVisible()) {
            target->stopWorker();
            m_windows.erase(found);
        }
    });
}
