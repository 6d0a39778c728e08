// The host's registries, look-ups, current-tool switching and event forwarding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Host.h"
#include "services/IFontList.h"
#include "common/HostFakes.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IAnnotOperation.h"
#include "contracts/IDocItem.h"

using hostfakes::FakeItem;
using hostfakes::RecordingHandler;

namespace {

// Records the order of tool calls so that tests can check what ran and when.
struct CallLog {
    // One line per tool call in order of arrival; tools that share a log show how their calls
    // interleave.
    std::vector<std::string> calls;
    void Add(const std::string& call) { calls.push_back(call); }
};

// Writes each switch to the log together with the tool that the host names as current at that very
// moment, which shows whether the host changed its state before or after the call. The name
// pointer, the log and the handler are borrowed and must outlive the tool.
class RecordingTool : public ITool {
public:
    RecordingTool(const char* name, CallLog& log, IObjectHandler* handler = nullptr)
        : m_name(name), m_log(log), m_handler(handler)
    {
    }
    void SetHost(IHost* host) override { m_host = host; }
    const char* GetName() override { return m_name; }
    int Activate(int flag) override
    {
        m_log.Add(std::string(m_name) + ".Activate(" + std::to_string(flag) + ") current=" + CurrentName());
        // An arbitrary value other than 0 and 1, so a test can tell that SetCurrentTool passes on
        // the tool's own result.
        return 7;
    }
    void Deactivate(ITool* next) override
    {
        // next is used without a null check, so this tool suits only switches to another tool.
        m_log.Add(std::string(m_name) + ".Deactivate(" + next->GetName() + ") current=" + CurrentName());
    }
    int OnLButtonDown(IPage*, unsigned, QPoint*) override { return 0; }
    int OnLButtonUp(IPage*, unsigned, QPoint*) override { return 0; }
    int OnLButtonDblClk(IPage*, unsigned, QPoint*) override { return 0; }
    int OnMouseMove(IPage*, unsigned, QPoint*) override { return 0; }
    int OnRButtonDown(IPage*, unsigned, QPoint*) override { return 0; }
    int OnRButtonUp(IPage*, unsigned, QPoint*) override { return 0; }
    int OnMouseWheel(IPage*, unsigned, short, QPoint*) override { return 0; }
    int DrawOverlay(IPage*, QPainter*) override { return 0; }
    IObjectHandler* GetObjectHandler() override { return m_handler; }
    void DismissPopups(int value) override
    {
        m_log.Add(std::string(m_name) + ".Dismiss(" + std::to_string(value) + ")");
    }

private:
    // Gives "none" both when SetHost was not called and when the host has no current tool.
    std::string CurrentName() const
    {
        ITool* current = m_host ? m_host->GetCurrentTool() : nullptr;
        return current ? current->GetName() : "none";
    }
    const char* m_name;
    CallLog& m_log;
    IObjectHandler* m_handler;
    IHost* m_host = nullptr;
};

// Accepts only the annotation object it was made for.
class KindHandler : public IAnnotHandler {
public:
    KindHandler(int type, void* accepted) : m_type(type), m_accepted(accepted) {}
    int GetType() override { return m_type; }
    QString GetCategory() override { return QStringLiteral("Annot"); }
    // Compares addresses and does not look inside the annotation, which lets the tests pass the
    // address of a plain int in its place.
    int CanHandle(IPD_Annot* annot) override { return annot == m_accepted; }
    // The result carries the type, so a test can see which handler was called: type 5 gives 45.
    int OnLButtonDown(IPage*, IPD_Annot*, unsigned, QPoint*) override { return 40 + m_type; }

private:
    int m_type;
    void* m_accepted;
};

class NamedOperation : public IAnnotOperation {
public:
    explicit NamedOperation(QString name) : m_name(std::move(name)) {}
    QString GetName() override { return m_name; }

private:
    QString m_name;
};

class CountingPageListener : public IPageViewListener {
public:
    void OnCurrentPageChanged(int page) override { pages.push_back(page); }
    void OnPagesChanged(IDocument*, const QList<int>*) override {}
    std::vector<int> pages;
};

}  // namespace

TEST(Host, ToolLookupIsExactAndSwitchingDetachesBeforeDeactivate)
{
    CHost host;
    host.Initialize();
    CallLog log;
    RecordingTool hand("Hand", log), select("SelectText", log);
    hand.SetHost(&host);
    select.SetHost(&host);
    host.AddTool(&hand);
    host.AddTool(&select);

    EXPECT_EQ(host.FindTool("Hand"), &hand);
    EXPECT_EQ(host.FindTool("hand"), nullptr);
    EXPECT_EQ(host.FindTool("Nothing"), nullptr);

    EXPECT_EQ(host.SetCurrentTool("Hand", 1), 7);
    EXPECT_EQ(host.SetCurrentTool("SelectText", 3), 7);
    // The middle line is the point of this test: while Hand is being deactivated the host already
    // reports no current tool, and SelectText is current by the time its Activate runs.
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{
                  "Hand.Activate(1) current=Hand",
                  "Hand.Deactivate(SelectText) current=none",
                  "SelectText.Activate(3) current=SelectText",
              }));

    // Unknown names change nothing; the current tool again calls no tool operation.
    log.calls.clear();
    EXPECT_EQ(host.SetCurrentTool("Missing", 1), 0);
    EXPECT_EQ(host.GetCurrentTool(), &select);
    // The result is not 0, which would mean an unknown name, and the empty log shows that it does
    // not come from the tool.
    EXPECT_NE(host.SetCurrentTool("SelectText", 1), 0);
    EXPECT_TRUE(log.calls.empty());

    // Every registered tool is told, in the order of registration, and not just the current one.
    host.ResetTools(5);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Hand.Dismiss(5)", "SelectText.Dismiss(5)"}));
}

TEST(Host, NamedLookupsIgnoreCaseForHandlersAndOperations)
{
    CHost host;
    RecordingHandler annot(QStringLiteral("Annot"), 1);
    host.AddObjectHandler(&annot);
    EXPECT_EQ(host.FindObjectHandler(QStringLiteral("annot")), &annot);
    EXPECT_EQ(host.FindObjectHandler(QStringLiteral("Base")), nullptr);

    // The last two names differ only in case, so a look-up that ignores case finds both;
    // registering the second is not refused, and the count below is 3.
    NamedOperation ellipse(QStringLiteral("Annot_Ellipse")), first(QStringLiteral("Annot_Rect")),
        duplicate(QStringLiteral("annot_rect"));
    host.AddAnnotOperation(&ellipse);
    host.AddAnnotOperation(&first);
    host.AddAnnotOperation(&duplicate);
    EXPECT_EQ(host.FindAnnotOperation(QStringLiteral("ANNOT_ELLIPSE")), &ellipse);
    EXPECT_EQ(host.FindAnnotOperation(QStringLiteral("Annot_Rect")), &first);  // first registered wins
    EXPECT_EQ(host.GetAnnotOperationCount(), 3);
}

TEST(Host, AnnotHandlersAreFoundByItemTypeObjectAndKind)
{
    CHost host;
    // Only the addresses of these ints matter; they stand for two annotations.
    int annotA = 0, annotB = 0;
    KindHandler square(5, &annotA), circle(6, &annotB);
    host.AddAnnotHandler(&square);
    host.AddAnnotHandler(&circle);

    // Both items hold the same object and differ in type alone. The type must match Annot, in
    // either case, before a handler is asked whether it accepts the object, so the Link item gets
    // no handler.
    FakeItem annotItem(QStringLiteral("annot"), &annotB);
    FakeItem linkItem(QStringLiteral("Link"), &annotB);
    EXPECT_EQ(host.FindAnnotHandler(&annotItem), &circle);
    EXPECT_EQ(host.FindAnnotHandler(&linkItem), nullptr);
    EXPECT_EQ(host.GetAnnotHandlerByType(5), &square);
    EXPECT_EQ(host.GetAnnotHandlerByType(9), nullptr);

    QPoint point(1, 2);
    EXPECT_EQ(host.AnnotLButtonDown(nullptr, reinterpret_cast<IPD_Annot*>(&annotA), 0, &point), 45);
    int stranger = 0;
    // No handler accepts the object, so the event counts as not handled.
    EXPECT_EQ(host.AnnotLButtonDown(nullptr, reinterpret_cast<IPD_Annot*>(&stranger), 0, &point), 0);
}

TEST(Host, KindColoursCoverTypesOneToTwentyEight)
{
    CHost host;
    host.Initialize();
    // Takes both ends of the range and the first value beyond each. Setting 0 or 29 is ignored
    // without an error, and reading such a type gives -1, the same as a valid type without a
    // colour.
    for (int type : {0, 1, 28, 29})
        host.SetKindColor(type, 0x123456);
    EXPECT_EQ(host.GetKindColor(0), -1);
    EXPECT_EQ(host.GetKindColor(29), -1);
    EXPECT_EQ(host.GetKindColor(-3), -1);
    EXPECT_EQ(host.GetKindColor(1), 0x123456);
    EXPECT_EQ(host.GetKindColor(28), 0x123456);
    EXPECT_EQ(host.GetKindColor(2), -1);
    // A second Initialize clears the colours set before.
    host.Initialize();
    EXPECT_EQ(host.GetKindColor(1), -1);
}

// The list keeps duplicates: after two registrations one page change is heard twice, giving 4, 4.
// One removal drops a single entry, so the next change adds a single 5.
TEST(Host, ListenersRegisteredTwiceHearTwiceAndRemoveTakesOneEntry)
{
    CHost host;
    CountingPageListener listener;
    host.AddPageViewListener(&listener);
    host.AddPageViewListener(&listener);
    host.FireCurrentPageChanged(4);
    EXPECT_EQ(listener.pages, (std::vector<int>{4, 4}));

    host.RemovePageViewListener(&listener);
    host.FireCurrentPageChanged(5);
    EXPECT_EQ(listener.pages, (std::vector<int>{4, 4, 5}));
    EXPECT_EQ(host.GetPageViewListenerCount(), 1);
}

TEST(Host, DispatchGoesThroughTheCurrentToolsObjectHandler)
{
    CHost host;
    host.Initialize();
    CallLog log;
    // The 3 is the handler's result; seeing it come back from the host proves that the call got
    // through to the handler.
    RecordingHandler handler(QStringLiteral("Base"), 3);
    RecordingTool withHandler("Hand", log, &handler), bare("Bare", log);
    withHandler.SetHost(&host);
    bare.SetHost(&host);
    host.AddTool(&withHandler);
    host.AddTool(&bare);
    FakeItem item(QStringLiteral("Annot"), nullptr);
    QPoint point;

    // No current tool: nothing handles.
    EXPECT_EQ(host.DispatchLButtonDown(nullptr, &item, 0, &point), 0);

    host.SetCurrentTool("Hand", 1);
    EXPECT_EQ(host.GetCurrentObjectHandler(), &handler);
    EXPECT_EQ(host.DispatchRButtonUp(nullptr, &item, 0, &point), 3);
    EXPECT_EQ(handler.last, "RButtonUp");
    // The lowest value of a 16-bit short must arrive with its sign and size intact.
    EXPECT_EQ(host.DispatchMouseWheel(nullptr, &item, 0, -32768, &point), 3);
    EXPECT_EQ(handler.lastDelta, -32768);
    host.DispatchEvent11(nullptr, &item);
    EXPECT_EQ(handler.last, "Event11");

    // This tool has no object handler, so the event ends at the host with 0, just as it does
    // without a current tool.
    host.SetCurrentTool("Bare", 1);
    EXPECT_EQ(host.DispatchLButtonDown(nullptr, &item, 0, &point), 0);
}

TEST(Host, ShutdownReleasesModulesAndEmptiesRegistries)
{
    // Deletes itself in Release, so it must be created with new, and the host must call Release
    // exactly once and not touch the module afterwards. The count lives outside the module so that
    // it can be read after the deletion.
    struct CountedModule : IModule {
        explicit CountedModule(int& released) : released(released) {}
        const char* GetName() override { return "M"; }
        void SetHost(IHost*) override {}
        void Release() override
        {
            ++released;
            delete this;
        }
        void Init() override {}
        int& released;
    };
    CHost host;
    int released = 0;
    host.AddModule(new CountedModule(released));
    host.AddModule(new CountedModule(released));
    // Both modules have the same name; the first one added is found.
    EXPECT_EQ(host.FindModule("M"), host.GetModule(0));
    CallLog log;
    // Lives on the stack, so Shutdown may only forget the tool and must not delete it.
    RecordingTool tool("T", log);
    host.AddTool(&tool);
    host.ActivateTool(&tool, 1);

    host.Shutdown();
    EXPECT_EQ(released, 2);
    EXPECT_EQ(host.GetModuleCount(), 0);
    EXPECT_EQ(host.FindTool("T"), nullptr);
    EXPECT_EQ(host.GetCurrentTool(), nullptr);
}

TEST(Host, FontListIsMadeOnceAndFilledFromTheSystem)
{
    CHost host;
    IFontList* list = host.GetFontList();
    ASSERT_NE(list, nullptr);
    // The same pointer again, so callers share one list and must not delete it.
    EXPECT_EQ(host.GetFontList(), list);
    // Needs at least one font installed on the machine that runs the test.
    EXPECT_GT(list->GetCount(), 0);
}
