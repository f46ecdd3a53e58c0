#pragma once
// How the workers of a tab reach the UI thread. Work is queued with the tab (a QObject) as its
// context: what is still queued when the tab goes away is dropped by Qt, and from the moment the
// tab starts going away nothing more is queued. A worker waiting for an answer then gets none
// (the caller's default: Cancel, no) and goes on.
#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>

namespace arbenta::gui {

// True on the thread that runs the event loop.
inline bool na_thread_ui() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace detalhe {
template <class R>
using valor_t = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
}

// A copyable handle; every copy reaches the same context. Made and ended (desligar) on the UI
// thread; postar and executar may be called from any thread.
class PonteAba {
public:
    explicit PonteAba(QObject* contexto);

    // Queues f on the UI thread and returns at once; calls from one thread run in the order
    // posted. Dropped when the context is gone (false then).
    bool postar(std::function<void()> f) const;

    // Runs f on the UI thread (directly when already there) and waits for its value; nothing
    // when the context is gone before f ran. A failure inside f reaches the caller.
    template <class F>
    auto executar(F&& f) const -> std::optional<detalhe::valor_t<std::invoke_result_t<F>>>;

    // The context's owner calls this as it goes away, before the context is destroyed: from
    // then on nothing is queued.
    void desligar() const;
    // False once desligar() was called.
    bool ligada() const;

private:
    struct Estado {
        std::mutex mutex;
        QObject* contexto = nullptr;
    };
    std::shared_ptr<Estado> estado_;
};

template <class F>
auto PonteAba::executar(F&& f) const -> std::optional<detalhe::valor_t<std::invoke_result_t<F>>> {
    using R = std::invoke_result_t<F>;
    using V = detalhe::valor_t<R>;
    auto chamar = [&f]() -> V {
        if constexpr (std::is_void_v<R>) {
            f();
            return {};
        } else {
            return f();
        }
    };
    if (na_thread_ui()) {
        if (!ligada()) return std::nullopt;
        return chamar();
    }
    auto promessa = std::make_shared<std::promise<V>>();
    auto futuro = promessa->get_future();
    // The queued call holds the promise: when Qt drops the call (the context went away), the
    // promise goes with it and the wait below ends.
    const bool postado = postar([promessa, &chamar]() mutable {
        try {
            promessa->set_value(chamar());
        } catch (...) {
            promessa->set_exception(std::current_exception());
        }
    });
    if (!postado) return std::nullopt;
    try {
        return futuro.get();
    } catch (const std::future_error&) {
        return std::nullopt;  // dropped unanswered
    }
}

}  // namespace arbenta::gui
