#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <utility>

namespace kelvamor {

template <typename Signature> class TControlEvent;

// One event of a control (OnClick, OnGetText, ...): at most one handler, bound to the object it
// works for, its receiver. The binding ends when the receiver is destroyed, as a Qt connection
// does: a widget announces its destruction before it deletes its children, so a control that
// fires while it goes down with its window (a tree freeing its nodes) never calls into that
// window. The control fires the event by calling it; while nothing is bound the call does nothing
// and gives a default value.
//
//     button->OnClick.Connect(this, [this] { ButtonOkayClick(); });
//     if (OnClick) OnClick();
//
// Handlers may take out-parameters by reference; they run at once, on the control's thread.
template <typename Result, typename... Args> class TControlEvent<Result(Args...)> {
public:
    using THandler = std::function<Result(Args...)>;

    TControlEvent() = default;
    ~TControlEvent() { Disconnect(); }
    // The binding belongs to the control that holds the event.
    TControlEvent(const TControlEvent&) = delete;
    TControlEvent& operator=(const TControlEvent&) = delete;

    // Binds handler to receiver (never null), in place of any handler bound before.
    void Connect(const QObject* receiver, THandler handler) {
        Disconnect();
        if (receiver == nullptr || !handler)
            return;
        handler_ = std::make_shared<const THandler>(std::move(handler));
        receiverGone_ = QObject::connect(receiver, &QObject::destroyed, [this] {
            handler_.reset();
            QObject::disconnect(receiverGone_);
        });
    }
    void Disconnect() {
        QObject::disconnect(receiverGone_);
        handler_.reset();
    }
    bool Connected() const { return handler_ != nullptr; }
    explicit operator bool() const { return Connected(); }

    // Runs the handler. It may replace or end its own binding while it runs.
    Result operator()(Args... args) const {
        const std::shared_ptr<const THandler> handler = handler_;
        if (!handler)
            return Result();
        return (*handler)(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<const THandler> handler_;
    QMetaObject::Connection receiverGone_;
};

} // namespace kelvamor
