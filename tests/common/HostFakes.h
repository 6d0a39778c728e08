#pragma once
// Stand-ins for the host's pluggable parts that record what reaches them: an object handler with
// a fixed answer and a document item of a given type.
#include <QString>
#include <string>

#include "contracts/IDocItem.h"
#include "contracts/PluginInterfaces.h"

namespace hostfakes {

// An object handler that answers every event with a fixed result and remembers the last one.
class RecordingHandler : public IObjectHandler {
public:
    RecordingHandler(QString name, int result) : m_name(std::move(name)), m_result(result) {}
    QString GetName() override { return m_name; }
    IDocItem* HitTest(IPage*, const QPoint&) override { return m_hit; }
    int OnLButtonDown(IPage*, IDocItem*, unsigned, QPoint*) override { return Record("LButtonDown"); }
    int OnLButtonUp(IPage*, IDocItem*, unsigned, QPoint*) override { return Record("LButtonUp"); }
    int OnLButtonDblClk(IPage*, IDocItem*, unsigned, QPoint*) override { return Record("LButtonDblClk"); }
    int OnMouseMove(IPage*, IDocItem*, unsigned, QPoint*) override { return Record("MouseMove"); }
    int OnRButtonDown(IPage*, IDocItem*, unsigned, QPoint*) override { return Record("RButtonDown"); }
    int OnRButtonUp(IPage*, IDocItem*, unsigned, QPoint*) override { return Record("RButtonUp"); }
    int OnEvent8(IPage*, IDocItem*, unsigned, QPoint*) override { return Record("Event8"); }
    int OnMouseWheel(IPage*, IDocItem*, unsigned, short delta, QPoint*) override
    {
        lastDelta = delta;
        return Record("MouseWheel");
    }
    void OnEvent10(IPage*, IDocItem*) override { Record("Event10"); }
    void OnEvent11(IPage*, IDocItem*) override { Record("Event11"); }

    std::string last;
    short lastDelta = 0;
    IDocItem* m_hit = nullptr;

private:
    int Record(const char* what)
    {
        last = what;
        return m_result;
    }
    QString m_name;
    int m_result;
};

class FakeItem : public IDocItem {
public:
    FakeItem(QString type, void* object) : m_type(std::move(type)), m_object(object) {}
    void Release() override {}
    QString GetTypeName() override { return m_type; }
    void* GetObject() override { return m_object; }
    int GetId() override { return 0; }
    QString GetHandlerName() override { return {}; }
    IDocItem* Clone() override { return new FakeItem(m_type, m_object); }
    IPage* GetPage() override { return nullptr; }

private:
    QString m_type;
    void* m_object;
};

}  // namespace hostfakes
