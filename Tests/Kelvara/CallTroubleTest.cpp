#include "Platform/Foundation/CameraArbiter.h"
#include "Tests/Kelvara/CallStep.h"

#include <QPushButton>

namespace kelvara::test {
namespace {

class CallTrouble : public Call
{ };

struct Address
{
    const char* name;
    QString url;
    const char* error;
};
void PrintTo(const Address& address, std::ostream* out)
{
    *out << address.name;
}
class BadAddress : public CallTrouble, public testing::WithParamInterface<Address>
{ };

TEST_P(BadAddress, IsSaidOnTheScreenUntilDismissed)
{
    open();
    call(GetParam().url);
    EXPECT_EQ(terminated, 0) << "nobody is called back inside the call";
    settle();
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(last.value("error"), GetParam().error);
    EXPECT_TRUE(conference->pages.empty());
    ASSERT_TRUE(cover());
    EXPECT_TRUE(cover()->isVisible());
    EXPECT_EQ(cover()->accessibleName(), last.value("message"));
    EXPECT_FALSE(last.value("message").toString().isEmpty());
    EXPECT_FALSE(reachesCloseButton());
    EXPECT_TRUE(stage->view->isScanning()) << "nobody wanted the camera";
    QTest::mouseClick(cover()->findChild<QPushButton*>(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(cover());
    EXPECT_TRUE(reachesCloseButton());
    EXPECT_EQ(terminated, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, BadAddress,
    testing::Values(Address { "blanks", "https://meet example.com", "noServer" }, Address { "empty", "", "noServer" },
        Address { "scheme", "meet.example.com", "invalidServer" },
        Address { "credentials", "https://user:pass@meet.example.com", "invalidServer" },
        Address { "script", "javascript:alert(1)", "invalidServer" },
        Address { "file", "file:///etc/passwd", "invalidServer" }, Address { "host", "https:///room", "invalidServer" },
        Address { "plain", "http://meet.example.com", "insecureServer" }),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CallTrouble, WithoutCallsTheDeviceSaysSo)
{
    conference = nullptr;
    open();
    call();
    settle();
    EXPECT_EQ(last.value("error"), "unavailable");
    ASSERT_TRUE(cover());
    EXPECT_EQ(cover()->accessibleName(), QString::fromUtf8("Bu cihazda görüntülü görüşme yapılamıyor."));
}

TEST_F(CallTrouble, TheHostMayDeleteTheViewAtAnyMoment)
{
    using Moment = std::function<void()>;
    const std::vector<std::pair<const char*, Moment>> moments {
        { "connecting", [&] { delete stage->view.data(); } },
        { "joined",
            [&] {
                Q_EMIT conference->page()->joined({});
                settle();
                delete stage->view.data();
            } },
        { "at its end",
            [&] {
                stage->view->setDidConferenceTerminated([&](const auto&) { delete stage->view.data(); });
                Q_EMIT conference->page()->ended({});
                settle();
            } },
        { "at a bad address",
            [&] {
                stage->view->setDidConferenceTerminated([&](const auto&) { delete stage->view.data(); });
                call({});
            } },
        { "taking leave",
            [&] {
                Q_EMIT conference->page()->joined({});
                settle();
                stage->view->showIdPhotoView();
                settle();
                delete stage->view.data();
            } },
    };
    for (const auto& [name, moment] : moments) {
        SCOPED_TRACE(name);
        open();
        call();
        moment();
        settle();
        EXPECT_FALSE(stage->view);
        EXPECT_EQ(conference->alive(), 0);
        EXPECT_TRUE(spinUntil([] { return !CameraArbiter::shared().isInterrupted(); }));
    }
}

} // namespace
} // namespace kelvara::test
