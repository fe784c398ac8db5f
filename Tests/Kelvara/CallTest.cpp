#include "Platform/Conference/ConferenceCover.h"
#include "Platform/Foundation/CameraArbiter.h"
#include "Tests/Support/KycHarness.h"
#include "Tests/Support/ScriptedConference.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvara::test {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using enum ViewType;

const QString kUrl = QStringLiteral("https://meet.example.com");

/// A phone at its video-call step.
class Call : public testing::Test
{
protected:
    /// Runs what is queued, deletions included.
    static void settle() { QTest::qWait(10); }
    void open(const QList<ViewType>& steps = { jitsi })
    {
        Device device = Device::phone();
        device.conference = conference;
        stage = std::make_unique<Stage>(device);
        stage->setSteps(steps);
        stage->view->setDidConferenceTerminated([this](const std::optional<QVariantMap>& data) {
            ++terminated;
            if (data)
                last = *data;
        });
    }
    void call(const QString& url = kUrl) { stage->view->setJitsiConference(url, "room", "token"); }
    void join()
    {
        call();
        Q_EMIT conference->page()->joined({});
        settle();
    }
    [[nodiscard]] QList<JitsiMeetView*> callViews() const { return stage->view->findChildren<JitsiMeetView*>(); }
    [[nodiscard]] bool showsWaiting() const { return stage->isShown(stage->d().jitsiLabel); }
    [[nodiscard]] bool seesCall() const
    {
        const ScriptedPage* page = conference->page();
        return page && page->label && page->label->isVisible() && stage->view->isAncestorOf(page->label);
    }
    /// What a touch there reaches.
    [[nodiscard]] bool reachesCloseButton() const
    {
        const QWidget* button = stage->d().closeButton;
        return stage->view->childAt(button->geometry().center()) == button;
    }
    [[nodiscard]] ConferenceCover* cover() const { return stage->view->findChild<ConferenceCover*>(); }

    std::shared_ptr<ScriptedConference> conference = std::make_shared<ScriptedConference>();
    std::unique_ptr<Stage> stage;
    int terminated = 0;
    QVariantMap last;
};

TEST_F(Call, OnlyItsStepOpensOne)
{
    open({ idPhoto });
    for (const ViewType step : { idPhoto, selfie, nfcRead }) {
        stage->d().showViewType(step);
        settle();
        call();
        EXPECT_TRUE(conference->pages.empty());
        EXPECT_FALSE(stage->d().jitsiMeetView->isInConference());
    }
    bool during = true;
    stage->delegate.during = [&](QorvelKycView&, const QString& told) {
        if (told == "jitsi") {
            call();
            during = !conference->pages.empty();
        }
    };
    stage->view->showJitsiView();
    EXPECT_FALSE(during) << "inside the callback the step is still the one before";
    settle();
    EXPECT_TRUE(showsWaiting());
}

TEST_F(Call, HandsOverEverySettingInOrder)
{
    open();
    call();
    ASSERT_TRUE(conference->page()->invitation);
    const QJsonObject invitation = conference->page()->invitation->toJson();
    EXPECT_EQ(invitation["origin"], "https://meet.example.com");
    EXPECT_EQ(invitation["room"], "room");
    EXPECT_EQ(invitation["token"], "token");
    QStringList names;
    for (const auto& setting : invitation["settings"].toArray()) {
        names << setting[0].toString();
        EXPECT_FALSE(setting[1].toBool(true));
        EXPECT_EQ(setting[2].toBool(), names.size() > 4);
    }
    EXPECT_EQ(names,
        QStringList({ "audioOnly", "audioMuted", "videoMuted", "welcomePageEnabled", "add-people.enabled",
            "invite.enabled", "raise-hand.enabled", "video-share.enabled", "toolbox.alwaysVisible", "toolbox.enabled",
            "live-streaming.enabled", "chat.enabled", "meeting-password.enabled", "meeting-name.enabled",
            "calendar.enabled", "conference-timer.enabled", "call-integration.enabled", "close-captions.enabled",
            "kick-out.enabled", "meeting-name.enabled", "pip.enabled", "recording.enabled", "resolution",
            "server-url-change.enabled", "tile-view.enabled" }));
}

TEST_F(Call, IsSeenFromJoiningToItsEnd)
{
    open();
    JitsiMeetView* const embedded = stage->d().jitsiMeetView;
    call();
    EXPECT_NE(stage->d().jitsiMeetView, embedded) << "the view that joins is a new one";
    EXPECT_TRUE(stage->isShown(embedded));
    EXPECT_FALSE(stage->isShown(stage->d().jitsiMeetView));
    EXPECT_EQ(embedded->geometry(), stage->view->rect());
    EXPECT_FALSE(showsWaiting());
    EXPECT_TRUE(seesCall());
    EXPECT_TRUE(cover()) << "while it connects";

    CaptureStdout();
    Q_EMIT conference->page()->willJoin({});
    settle();
    EXPECT_FALSE(stage->view->inJitsi());
    Q_EMIT conference->page()->joined({ { "roomName", "room" } });
    settle();
    EXPECT_EQ(GetCapturedStdout(), "conferenceWillJoin\nconferenceJoined\n");
    EXPECT_TRUE(stage->view->inJitsi());
    settle();
    EXPECT_FALSE(cover());
    EXPECT_FALSE(reachesCloseButton()) << "the call lies over the controls";

    Q_EMIT conference->page()->ended({ { "roomName", "room" } });
    settle();
    EXPECT_FALSE(stage->view->inJitsi());
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(last.value("roomName"), "room");
    EXPECT_EQ(last.value("url"), "https://meet.example.com/room");
    settle();
    EXPECT_EQ(conference->alive(), 0);
    EXPECT_FALSE(stage->isShown(stage->d().jitsiMeetView));
    EXPECT_FALSE(showsWaiting()) << "the end changes nothing else on the screen";
    EXPECT_TRUE(reachesCloseButton()) << "what is left of the call lets touches through";
}

TEST_F(Call, ASecondOneReplacesTheFirst)
{
    open();
    join();
    const QPointer<ScriptedPage> first = conference->page();
    call("https://other.example.com");
    settle();
    EXPECT_FALSE(first) << "no old page lives on";
    EXPECT_EQ(terminated, 1) << "of the first";
    EXPECT_TRUE(seesCall());
    Q_EMIT conference->page()->joined({});
    settle();
    EXPECT_TRUE(stage->view->inJitsi());
    Q_EMIT conference->page()->ended({});
    settle();
    EXPECT_EQ(terminated, 2);
    EXPECT_TRUE(reachesCloseButton());
    EXPECT_EQ(callViews().size(), 3) << "one made with the view, one a call";
}

TEST_F(Call, TwoInOneTurnAndOneFromTheEndOfAnother)
{
    open();
    call();
    call("https://other.example.com");
    settle();
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(conference->alive(), 1);
    stage->view->setDidConferenceTerminated([&](const auto&) {
        if (++terminated == 2)
            call();
    });
    Q_EMIT conference->page()->ended({});
    settle();
    EXPECT_EQ(conference->alive(), 1);
    EXPECT_TRUE(seesCall());
}

TEST_F(Call, OneBegunInADialogOfTheEndGoesOn)
{
    open();
    join();
    stage->view->setDidConferenceTerminated([&](const auto&) {
        if (++terminated == 1)
            join(); // which runs events, as a dialog does
    });
    Q_EMIT conference->page()->ended({});
    settle();
    EXPECT_TRUE(stage->view->inJitsi());
    EXPECT_TRUE(seesCall());
}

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
class BadAddress : public Call, public testing::WithParamInterface<Address>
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

TEST_F(Call, WithoutCallsTheDeviceSaysSo)
{
    conference = nullptr;
    open();
    call();
    settle();
    EXPECT_EQ(last.value("error"), "unavailable");
    ASSERT_TRUE(cover());
    EXPECT_EQ(cover()->accessibleName(), QString::fromUtf8("Bu cihazda görüntülü görüşme yapılamıyor."));
}

TEST_F(Call, HasTheCameraUntilItsEnd)
{
    open();
    EXPECT_TRUE(spinUntil([&] { return stage->view->isScanning(); }));
    join();
    settle();
    EXPECT_FALSE(stage->view->isScanning());
    Q_EMIT conference->page()->ended({});
    settle();
    EXPECT_TRUE(spinUntil([&] { return stage->view->isScanning(); }));

    join();
    stage->view->stopScanning();
    Q_EMIT conference->page()->ended({});
    settle();
    EXPECT_TRUE(spinUntil([] { return !CameraArbiter::shared().isInterrupted(); }));
    settle();
    EXPECT_FALSE(stage->view->isScanning()) << "the host stopped it meanwhile";
    stage->view->startScanning();
    settle();
    EXPECT_TRUE(stage->view->isScanning());

    join();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    Q_EMIT conference->page()->ended({});
    settle();
    QTest::qWait(400);
    EXPECT_FALSE(stage->view->isScanning()) << "no camera starts in the background";
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    settle();
    EXPECT_TRUE(stage->view->isScanning());
}

TEST_F(Call, EndsWithItsStep)
{
    open({ selfie, jitsi });
    stage->view->showJitsiView();
    call(); // before the screen has changed: what is queued must not cover the call
    settle();
    EXPECT_TRUE(seesCall());
    EXPECT_FALSE(showsWaiting());
    Q_EMIT conference->page()->joined({});
    settle();
    stage->view->showSelfieView();
    settle();
    EXPECT_FALSE(seesCall());
    EXPECT_EQ(conference->page()->hangUps, 1);
    EXPECT_EQ(terminated, 0) << "it takes leave first";
    EXPECT_TRUE(spinUntil([&] { return terminated == 1; })) << "but does not wait for long";
    EXPECT_TRUE(spinUntil([&] { return stage->view->isScanning(); }));
}

TEST_F(Call, TheHostMayDeleteTheViewAtAnyMoment)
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
