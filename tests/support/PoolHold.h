#pragma once

#include "core/tasks/TaskPool.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace rw {

// Keeps every worker of the current pool busy until release(), so that work started meanwhile waits.
class PoolHold final {
public:
    PoolHold() {
        TaskPool *pool = TaskPool::current();
        int started = 0;
        // Once a task does not start, every worker is taken and the pool queues what comes next. That
        // last task runs after the hold is gone: the workers share the state rather than point into it.
        do {
            pool->start([state = m_state] {
                ++state->running;
                while (!state->released.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            });
            ++started;
        } while (QTest::qWaitFor([&] { return m_state->running.load() == started; }, 300));
    }
    ~PoolHold() { release(); }
    void release() { m_state->released.store(true); }

private:
    struct State {
        std::atomic<int> running{0};
        std::atomic<bool> released{false};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace rw
