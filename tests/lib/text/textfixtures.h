#pragma once
// Small fixtures shared by the text tests.

#include <utility>

// Sets a library global for the life of one test and puts the old value back, also when a
// QCOMPARE leaves the test early.
template <typename T> class ScopedGlobal
{
public:
    ScopedGlobal(T &global, T value)
        : pGlobal(global)
        , pSaved(std::move(global))
    {
        pGlobal = std::move(value);
    }
    ~ScopedGlobal() { pGlobal = std::move(pSaved); }
    ScopedGlobal(const ScopedGlobal &) = delete;
    ScopedGlobal &operator=(const ScopedGlobal &) = delete;

private:
    T &pGlobal;
    T pSaved;
};
