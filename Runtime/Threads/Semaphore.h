#pragma once
// Platform counting semaphore, created with count 0. Wait blocks without time-out until signalled.

#include <semaphore.h>

class Semaphore
{
public:
    Semaphore() { Create(); }
    ~Semaphore() { Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Create();
    void Destroy();
    // Releases the semaphore and starts again with count 0.
    void Reset()
    {
        Destroy();
        Create();
    }
    void Wait();
    void Signal();

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};
