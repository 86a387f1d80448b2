#pragma once

#include <cstddef>
#include <vector>

namespace kelvamor {

// A method bound to its object, called with the sender of a notification. Two are equal when
// both the code and the object are equal, so a window that registers twice is listed once.
struct TNotifyMethod {
    using Code = void (*)(void* object, void* sender);

    Code Function = nullptr;
    void* Object = nullptr;

    // Binds a member function `void T::Method(void* sender)`; the same method of the same object
    // always yields an equal TNotifyMethod.
    template <auto Method, class T> static TNotifyMethod Of(T* object) {
        return TNotifyMethod{&CallMember<T, Method>, object};
    }

    bool IsAssigned() const { return Function != nullptr; }
    void operator()(void* sender) const { Function(Object, sender); }
    bool operator==(const TNotifyMethod&) const = default;

private:
    template <class T, auto Method> static void CallMember(void* object, void* sender) {
        (static_cast<T*>(object)->*Method)(sender);
    }
};

// The list of methods to call after an event, in registration order, with a guard that drops a
// notification started from inside a listener.
class TMultipleNotify {
public:
    // A method without code, or one already registered, is ignored; others go to the end.
    void Add(TNotifyMethod method);
    // Removes the equal entry; a method that is not registered is ignored.
    void Remove(TNotifyMethod method);
    // Calls every method registered when the call starts, in order, with the sender. Returns at
    // once while a notification is running. An exception from a listener passes to the caller,
    // the remaining listeners are not called, and the list can notify again afterwards.
    void Notify(void* sender);

    std::size_t Count() const { return Items.size(); }
    bool Busy() const { return IsBusy; }

private:
    std::vector<TNotifyMethod> Items;
    bool IsBusy = false;
};

} // namespace kelvamor
