#pragma once

#include "platform/TThread.h"

#include <functional>
#include <utility>

// A thread whose body is given by the test, with the protected members opened up.
class ScriptedThread : public platform::TThread {
public:
    explicit ScriptedThread(std::function<void(ScriptedThread&)> body) : m_body(std::move(body)) {}
    ~ScriptedThread() override {
        Terminate();
        WaitFor();
    }

    using TThread::Synchronize;

protected:
    void Execute() override { m_body(*this); }

private:
    std::function<void(ScriptedThread&)> m_body;
};
