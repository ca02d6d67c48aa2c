#include "TaskPool.h"

#include <QRunnable>

namespace rw {

namespace {
TaskPool *g_current = nullptr;
// Every worker gets the stack a Linux main thread has, on every system (Windows gives a thread 1 MiB):
// a task's deepest recursion, bounded by the limits on what it reads, then fits alike everywhere.
constexpr uint kWorkerStackBytes = 8 * 1024 * 1024;
} // namespace

TaskPool::TaskPool() : m_previous(g_current) {
    // Large enough that an abandoned task still finishing an engine call never delays a new one.
    m_pool.setMaxThreadCount(64);
    m_pool.setExpiryTimeout(30000);
    m_pool.setStackSize(kWorkerStackBytes);
    g_current = this;
}

TaskPool::~TaskPool() {
    join();
    g_current = m_previous;
}

TaskPool *TaskPool::current() {
    return g_current;
}

bool TaskPool::start(std::function<void()> work) {
    if (m_closed)
        return false;
    m_pool.start(QRunnable::create(std::move(work)));
    return true;
}

void TaskPool::join() {
    m_closed = true;
    m_pool.waitForDone();
}

int TaskPool::activeCount() const {
    return m_pool.activeThreadCount();
}

bool runInBackground(std::function<void()> work) {
    TaskPool *pool = TaskPool::current();
    return pool && pool->start(std::move(work));
}

} // namespace rw
