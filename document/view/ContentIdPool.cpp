#include "document/view/ContentIdPool.h"

CContentIdPool::CContentIdPool() : m_generator(std::random_device{}()) {}

int CContentIdPool::Draw()
{
    std::uniform_int_distribution<int> distribution(0, kLimit);
    int value = distribution(m_generator);
    if (m_drawn.size() > kLimit)
        return value;
    while (m_drawn.contains(value))
        value = (value + 1) % (kLimit + 1);
    m_drawn.insert(value);
    return value;
}
