#pragma once
// Handing work from a worker thread to the UI thread.
#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <future>
#include <type_traits>

namespace arbenta::gui {

// True on the thread that runs the event loop.
inline bool na_thread_ui() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Queues f on the UI thread and returns at once. Calls from one thread run in the order posted.
void postar_na_ui(std::function<void()> f);

// Runs f on the UI thread and waits for its result (directly when already there).
template <class F>
auto executar_na_ui(F&& f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (na_thread_ui()) return f();
    auto promessa = std::make_shared<std::promise<R>>();
    auto futuro = promessa->get_future();
    postar_na_ui([promessa, fn = std::forward<F>(f)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                fn();
                promessa->set_value();
            } else {
                promessa->set_value(fn());
            }
        } catch (...) {
            promessa->set_exception(std::current_exception());
        }
    });
    return futuro.get();
}

}  // namespace arbenta::gui
