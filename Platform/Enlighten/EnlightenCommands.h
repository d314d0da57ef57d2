#pragma once
// The kit's commands: everything that changes what the kit solves (systems, probe sets, lights, the environment,
// albedo, solve settings) reaches its worker as a command. A worker that runs on a thread of its own takes them
// through its command queue, in the order they were committed, between solves; a worker on the caller's thread
// runs each at once. A command carries copies of what it changes, so that its sender may reuse its own memory as
// soon as the command is committed.

#include "Platform/Enlighten/GeoBase.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

namespace Enlighten
{
class IUpdateManagerWorker;

class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(IUpdateManagerWorker& worker) const = 0;
};

// Commands in commit order. Room comes from the kit's allocator; the queue destroys and frees each command after
// its worker ran it, or when the queue goes.
class CommandQueue
{
public:
    CommandQueue() = default;
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Room for one command of `size` bytes (16-byte aligned), or null when the kit's allocator has none.
    void* Reserve(size_t size);
    // `command` was constructed in room that Reserve gave; it is the queue's from now on.
    void Commit(Command* command);
    // The room of a command that is not going to be committed.
    void Cancel(void* room);

    bool IsEmpty() const;
    // Runs and frees every command committed so far, oldest first; answers how many.
    size_t ExecuteAll(IUpdateManagerWorker& worker);

private:
    struct Entry
    {
        Command* command;
        Entry* next;
    };

    mutable std::mutex m_Mutex;
    Entry* m_Head = nullptr;
    Entry* m_Tail = nullptr;
};

// Placement of a copy of `command` into the worker's queue when it takes queued commands, else running it at once:
// the one way every sender hands the kit a command.
template <class T> void IssueCommand(IUpdateManagerWorker& worker, const T& command);

class IUpdateManagerWorker
{
public:
    // True when commands go through the queue (the worker runs on a thread of its own).
    virtual bool MustQueueCommands() const = 0;
    virtual CommandQueue& GetCommandQueue() = 0;
    // Wakes the worker to run what was committed.
    virtual void SignalEvent() = 0;
    // Runs what the queue holds, then `command`, while the worker is between solves: the way for a command whose
    // room could not be had.
    virtual void ExecuteNow(const Command& command) = 0;

protected:
    ~IUpdateManagerWorker() = default;
};

template <class T> void IssueCommand(IUpdateManagerWorker& worker, const T& command)
{
    if (!worker.MustQueueCommands())
    {
        command.Execute(worker);
        return;
    }
    CommandQueue& queue = worker.GetCommandQueue();
    void* room = queue.Reserve(sizeof(T));
    // Without room the command still runs, in its order: losing it would leave the kit out of step with its user.
    if (room == nullptr)
    {
        worker.ExecuteNow(command);
        return;
    }
    queue.Commit(new (room) T(command));
    worker.SignalEvent();
}
} // namespace Enlighten
