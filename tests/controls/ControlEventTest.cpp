// The controls' events are bound to a receiver and never call into one that is gone: a plain
// object deleted before the control, and a window destroyed with its controls still inside
// (its tree frees its nodes while the window goes down).
#include "controls/ControlEvent.h"
#include "controls/VirtualStringTree.h"
#include "controls/WideButton.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelvamor {
namespace {

TEST(ControlEvent, AHandlerWhoseReceiverIsDestroyedNeverRuns) {
    QWidget window;
    auto* button = new TWideButton(&window);
    window.show();
    int clicks = 0;
    auto receiver = std::make_unique<QObject>();
    button->OnClick.Connect(receiver.get(), [&clicks] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    receiver.reset();
    EXPECT_FALSE(button->OnClick);
    QTest::mouseClick(button, Qt::LeftButton);
    button->OnClick();
    EXPECT_EQ(clicks, 1);
}

TEST(ControlEvent, OneHandlerAtATimeWhichMayReplaceItselfWhileItRuns) {
    QObject receiver;
    TControlEvent<int(int)> event;
    EXPECT_EQ(event(5), 0); // nothing bound: the default value
    event.Connect(&receiver, [](int value) { return value + 1; });
    event.Connect(&receiver, [](int value) { return value * 2; });
    EXPECT_EQ(event(5), 10);

    std::vector<int> calls;
    event.Connect(&receiver, [&](int value) {
        calls.push_back(value);
        event.Connect(&receiver, [&](int next) {
            calls.push_back(-next);
            event.Disconnect();
            return 0;
        });
        return 1;
    });
    EXPECT_EQ(event(1), 1);
    EXPECT_EQ(event(2), 0);
    EXPECT_EQ(event(3), 0);
    EXPECT_EQ(calls, (std::vector<int>{1, -2}));
    EXPECT_FALSE(event);

    // A null receiver binds nothing.
    event.Connect(nullptr, [](int) { return 7; });
    EXPECT_FALSE(event);
}

// A window whose tree's nodes are freed by the window; the window clears nothing first.
class NodeOwner : public QWidget {
public:
    explicit NodeOwner(int& freedByLiveOwner, int& callsIntoDeadOwner)
        : freedByLiveOwner_(freedByLiveOwner), callsIntoDeadOwner_(callsIntoDeadOwner) {
        Tree = new TVirtualStringTree(this);
        Tree->OnFreeNode.Connect(this, [this](TVirtualStringTree*, PVirtualNode) {
            if (alive_)
                ++freedByLiveOwner_;
            else
                ++callsIntoDeadOwner_;
        });
        Tree->SetRootNodeCount(3);
    }
    ~NodeOwner() override { alive_ = false; }

    TVirtualStringTree* Tree = nullptr;

private:
    bool alive_ = true;
    int& freedByLiveOwner_;
    int& callsIntoDeadOwner_;
};

TEST(ControlEvent, AWindowDestroyedWithItsTreeIsNeverCalledByIt) {
    int freedByLiveOwner = 0;
    int callsIntoDeadOwner = 0;
    {
        NodeOwner owner(freedByLiveOwner, callsIntoDeadOwner);
        owner.Tree->SetRootNodeCount(1); // two nodes freed while the window lives
    }
    EXPECT_EQ(freedByLiveOwner, 2);
    EXPECT_EQ(callsIntoDeadOwner, 0);
}

} // namespace
} // namespace kelvamor
