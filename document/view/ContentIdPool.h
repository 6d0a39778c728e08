#pragma once
// The numbers that content inserted into one document is tagged with: drawn at random, never the
// same twice within the document while any is left. The page view of the document owns the pool,
// so it lives and dies with the document's view.
#include <QSet>
#include <random>

class CContentIdPool {
public:
    // The largest number drawn.
    static constexpr int kLimit = 32767;

    CContentIdPool();
    // A number not drawn before; once all are taken, any number.
    int Draw();

private:
    std::mt19937 m_generator;
    QSet<int> m_drawn;
};
