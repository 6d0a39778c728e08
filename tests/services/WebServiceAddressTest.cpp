// The web service's address: the setting, the environment's override, and the rule that tokens
// only travel over https or on this machine.
#include "SettingsFixture.h"

#include "services/WebServiceAddress.h"

// Every test starts without the environment override and with whatever clean state the base
// fixture sets up, so a value exported on the developer's machine cannot decide a result. The
// previous value is saved before it is removed and put back in TearDown.
class WebServiceAddressTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        m_previousAddress = qgetenv("ORVEND_SERVICE_ADDRESS");
        qunsetenv("ORVEND_SERVICE_ADDRESS");
    }
    void TearDown() override {
        // A null array means the variable was not set before, so it is removed again rather than
        // put back as an empty value.
        if (m_previousAddress.isNull())
            qunsetenv("ORVEND_SERVICE_ADDRESS");
        else
            qputenv("ORVEND_SERVICE_ADDRESS", m_previousAddress);
        SettingsFixture::TearDown();
    }
    QByteArray m_previousAddress;
};

TEST_F(WebServiceAddressTest, NoAddressMeansNoService) {
    EXPECT_EQ(WebServiceSite(), QString());
    EXPECT_EQ(WebServiceApiBase(), QString());
}

TEST_F(WebServiceAddressTest, SettingGivesTheSiteAndTheApiBase) {
    ASSERT_TRUE(CAppSettings().WriteString(QStringLiteral("Online"), QStringLiteral("ServiceAddress"),
                                           QStringLiteral(" https://pdf.example.org/ ")));
    // The spaces around the stored text and the slash at its end are gone, so the API base gets
    // one slash before its path.
    EXPECT_EQ(WebServiceSite(), QStringLiteral("https://pdf.example.org"));
    EXPECT_EQ(WebServiceApiBase(), QStringLiteral("https://pdf.example.org/orvend-api"));
    // The setting is still stored here, so this shows that the environment wins over it. TearDown
    // undoes the change even when an expectation fails.
    qputenv("ORVEND_SERVICE_ADDRESS", "http://127.0.0.1:8765");
    EXPECT_EQ(WebServiceApiBase(), QStringLiteral("http://127.0.0.1:8765/orvend-api"));
}

TEST_F(WebServiceAddressTest, PlainHttpOnlyOnThisMachine) {
    // The host has to be compared whole: 127.0.0.1.example.org begins like the loopback address
    // but names another host. A user name with password or a query is refused even over https, and
    // so is an address without a scheme.
    struct Case {
        const char* address;
        bool usable;
    } cases[] = {
        {"https://pdf.example.org", true},      {"https://pdf.example.org:8443/base", true},
        {"http://127.0.0.1:8765", true},        {"http://localhost:8765", true},
        {"http://[::1]:8765", true},            {"http://pdf.example.org", false},
        {"http://127.0.0.1.example.org", false}, {"ftp://pdf.example.org", false},
        {"https://user:pw@pdf.example.org", false}, {"https://pdf.example.org/?x=1", false},
        {"pdf.example.org", false},             {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableServiceAddress(QString::fromLatin1(c.address)), c.usable) << c.address;
    // Writing an unusable address succeeds; it is turned down when read, and the result is empty,
    // the same as with no address.
    ASSERT_TRUE(CAppSettings().WriteString(QStringLiteral("Online"), QStringLiteral("ServiceAddress"),
                                           QStringLiteral("http://pdf.example.org")));
    EXPECT_EQ(WebServiceApiBase(), QString());
}
