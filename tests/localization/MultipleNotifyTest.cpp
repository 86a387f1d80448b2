/*
 * Tests TMultipleNotify, a list of TNotifyMethod callbacks, each bound to one object and one
 * member function. Notify calls them in the order they were added and passes the sender. Add skips
 * a method already listed and an empty one, and Remove takes out only an equal one. A Notify
 * started while a round is running is dropped, and Busy is cleared again even when a listener
 * throws.
 */
#include "localization/MultipleNotify.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelvamor {
namespace {

// A window stand-in: records every notification in a shared log.
struct Listener {
    std::string Name;
    std::vector<std::string>* Log = nullptr;
    std::vector<void*> Senders;

    // Appends to the shared log, so the order across listeners can be checked, and keeps each
    // sender it receives.
    void Changed(void* sender) {
        Senders.push_back(sender);
        Log->push_back(Name);
    }
    void Other(void*) { Log->push_back(Name + ".Other"); }
};

class MultipleNotifyTest : public ::testing::Test {
protected:
    std::vector<std::string> Log;
    Listener A{"A", &Log, {}};
    Listener B{"B", &Log, {}};
    Listener C{"C", &Log, {}};
    TMultipleNotify Notify;
    int SenderObject = 0;

    // Binds Listener::Changed to the given listener; two calls for the same listener give equal
    // methods.
    static TNotifyMethod Changed(Listener& l) { return TNotifyMethod::Of<&Listener::Changed>(&l); }
};

TEST_F(MultipleNotifyTest, CallsInRegistrationOrderWithTheSender) {
    Notify.Add(Changed(B));
    Notify.Add(Changed(A));
    Notify.Add(Changed(C));
    Notify.Notify(&SenderObject);
    EXPECT_EQ(Log, (std::vector<std::string>{"B", "A", "C"}));
    ASSERT_EQ(A.Senders.size(), 1u);
    EXPECT_EQ(A.Senders[0], &SenderObject);
    EXPECT_FALSE(Notify.Busy());
}

// Methods are equal only when both the object and the member match, so the second Changed(A) is
// skipped. A default TNotifyMethod has no code and is never listed.
TEST_F(MultipleNotifyTest, EqualMethodsAreListedOnce) {
    Notify.Add(Changed(A));
    Notify.Add(Changed(A));
    Notify.Add(TNotifyMethod::Of<&Listener::Other>(&A)); // same object, other method
    Notify.Add(Changed(B));                              // same method, other object
    Notify.Add(TNotifyMethod{});                         // no code
    EXPECT_EQ(Notify.Count(), 3u);
    Notify.Notify(nullptr);
    EXPECT_EQ(Log, (std::vector<std::string>{"A", "A.Other", "B"}));
}

TEST_F(MultipleNotifyTest, RemoveTakesOutOnlyThatMethod) {
    Notify.Add(Changed(A));
    Notify.Add(Changed(B));
    // Removing a method that is not listed, or one already removed, changes nothing.
    Notify.Remove(Changed(C)); // never added
    EXPECT_EQ(Notify.Count(), 2u);
    Notify.Remove(Changed(A));
    Notify.Remove(Changed(A));
    EXPECT_EQ(Notify.Count(), 1u);
    Notify.Notify(nullptr);
    EXPECT_EQ(Log, (std::vector<std::string>{"B"}));
}

// Notify calls the reentrant listener first. Its nested Notify is dropped while the round is busy,
// so it is called once and A is notified once, not twice.
TEST_F(MultipleNotifyTest, NestedNotificationIsDropped) {
    struct Reentrant {
        TMultipleNotify* List;
        int Calls = 0;
        void Changed(void* sender) {
            ++Calls;
            List->Notify(sender); // a listener that changes the language again
        }
    } reentrant{&Notify};
    Notify.Add(TNotifyMethod::Of<&Reentrant::Changed>(&reentrant));
    Notify.Add(Changed(A));
    Notify.Notify(nullptr);
    EXPECT_EQ(reentrant.Calls, 1);
    EXPECT_EQ(Log, (std::vector<std::string>{"A"}));
}

// The exception leaves Notify and skips B in that round, yet Busy is false afterwards. The next
// round then reaches every listener again.
TEST_F(MultipleNotifyTest, FailingListenerStopsTheRoundButNotLaterOnes) {
    struct Failing {
        bool Fail = true;
        void Changed(void*) {
            if (Fail)
                throw std::runtime_error("listener failed");
        }
    } failing;
    Notify.Add(Changed(A));
    Notify.Add(TNotifyMethod::Of<&Failing::Changed>(&failing));
    Notify.Add(Changed(B));
    EXPECT_THROW(Notify.Notify(nullptr), std::runtime_error);
    EXPECT_EQ(Log, (std::vector<std::string>{"A"}));
    EXPECT_FALSE(Notify.Busy());

    failing.Fail = false;
    Notify.Notify(nullptr);
    EXPECT_EQ(Log, (std::vector<std::string>{"A", "A", "B"}));
}

} // namespace
} // namespace kelvamor
