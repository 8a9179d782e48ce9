#pragma once

#include "common/worker_thread.h"

#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// The end of a test program that starts polling workers. Workers are detached
// in the program; here they are kept joinable, so that the test can wait for
// every one of them to end completely before Qt and the C++ run-time tear down
// what they might still touch. A worker still stuck after the bound (a network
// wait that never ends) ends the process at once instead, without running the
// destructors it could race with.
inline int finish_test_program(int status)
{
    using namespace std::chrono_literals;
    if (!wait_for_workers(60s)) {
        std::fprintf(stderr, "a worker thread did not end; leaving without clean-up\n");
        std::fflush(nullptr);
        std::_Exit(status != 0 ? status : 1);
    }
    return status;
}

// QTEST_MAIN with that ending: the application object (the same kind QTEST_MAIN
// makes) is still alive while the workers are waited for.
#define LUMAROO_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        keep_workers_joinable();                                                                             \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        int status = 0;                                                                                      \
        {                                                                                                    \
            QTEST_MAIN_SETUP()                                                                               \
            TestObject tc;                                                                                   \
            QTEST_SET_MAIN_SOURCE_PATH                                                                       \
            status = finish_test_program(QTest::qExec(&tc, argc, argv));                                     \
        }                                                                                                    \
        return status;                                                                                       \
    }
