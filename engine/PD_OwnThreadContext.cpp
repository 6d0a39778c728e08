#include "engine/PD_OwnThreadContext.h"

#include "engine/EngineContext.h"

PD_OwnThreadContext::PD_OwnThreadContext() : m_own(new orvend::engine::OwnThreadContext)
{
}

PD_OwnThreadContext::~PD_OwnThreadContext()
{
    delete static_cast<orvend::engine::OwnThreadContext*>(m_own);
}
