/*
 * Destroys the pthread mutex, which no thread may still hold.
 */
#include "Runtime/Threads/Mutex.h"

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_Mutex);
}
