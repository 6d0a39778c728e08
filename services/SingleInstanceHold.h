#pragma once
// Holds hand-overs back for the life of a scope: long work that pumps events (a save behind its
// progress window, an open with its prompts) wraps itself in one, and a file handed over
// meanwhile opens after it. A null instance (no single instance in this process) holds nothing;
// an instance deleted meanwhile is not touched.
#include <QPointer>

#include "services/SingleInstance.h"

class CSingleInstanceHold {
public:
    explicit CSingleInstanceHold(CSingleInstance* instance) : m_instance(instance)
    {
        if (m_instance)
            m_instance->Hold();
    }
    ~CSingleInstanceHold()
    {
        if (m_instance)
            m_instance->Release();
    }
    CSingleInstanceHold(const CSingleInstanceHold&) = delete;
    CSingleInstanceHold& operator=(const CSingleInstanceHold&) = delete;

private:
    QPointer<CSingleInstance> m_instance;
};
