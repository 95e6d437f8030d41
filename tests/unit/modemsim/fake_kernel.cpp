#include "fake_kernel.h"

extern "C" {
#include "modemsim/platform.h"
#include "modemsim/script_registry.h"
}

#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "common/case_fold.h"

namespace modemsim::test {

namespace {

// The spelling under which the stand-in holds `path` (a folder, a file or a
// link), found as the object manager finds it: without regard to case when
// the caller asks so with OBJ_CASE_INSENSITIVE (as the driver always does);
// `path` itself when nothing is held under it.
std::string HeldAs(const StandinKernel& k, const std::string& path, bool anyCase) {
    if (!anyCase) return path;
    for (const auto& file : k.files)
        if (common::EqualNoCase(file.first, path)) return file.first;
    for (const std::set<std::string>* names : {&k.folders, &k.reparsePoints})
        for (const std::string& name : *names)
            if (common::EqualNoCase(name, path)) return name;
    return path;
}

bool StartsWith(const std::string& text, const std::string& prefix, bool anyCase) {
    if (text.size() < prefix.size()) return false;
    const std::string head = text.substr(0, prefix.size());
    return anyCase ? common::EqualNoCase(head, prefix) : head == prefix;
}

bool EndsWith(const std::string& text, const std::string& suffix, bool anyCase) {
    if (text.size() < suffix.size()) return false;
    const std::string tail = text.substr(text.size() - suffix.size());
    return anyCase ? common::EqualNoCase(tail, suffix) : tail == suffix;
}

using Clock = std::chrono::steady_clock;

// Everything a stand-in handle or object can be.
struct Object {
    enum Kind { Event, Mutex, Thread, File, Other } kind;
    // Event / mutex / thread: guarded by the kernel's mutex.
    bool signaled = false;
    bool autoReset = false;
    std::string path;  // File: the full NT path
    bool reparse = false;
    explicit Object(Kind k) : kind(k) {}
};

// Objects are never freed while the process runs: a handle a thread still
// holds stays valid, as the kernel's reference would keep it.
Object* NewObject(Object::Kind kind) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<Object>> objects;
    std::lock_guard<std::mutex> lock(mutex);
    objects.push_back(std::make_unique<Object>(kind));
    return objects.back().get();
}

std::string Narrow(const UNICODE_STRING* s) {
    std::string out;
    if (!s || !s->Buffer) return out;
    for (USHORT i = 0; i < s->Length / sizeof(WCHAR); ++i) out += static_cast<char>(s->Buffer[i]);
    return out;
}

Object* ObjectOf(void* p) { return static_cast<Object*>(p); }

// Waits for an event, mutex or thread object; timeout in 100 ns units, negative relative.
NTSTATUS WaitFor(Object* object, PLARGE_INTEGER timeout) {
    StandinKernel& k = Kernel();
    std::unique_lock<std::mutex> lock(k.mutex);
    auto ready = [object] { return object->signaled; };
    if (timeout == nullptr) {
        k.changed.wait(lock, ready);
    } else {
        const auto wait = std::chrono::microseconds(-timeout->QuadPart / 10);
        if (!k.changed.wait_for(lock, wait, ready)) return STATUS_TIMEOUT;
    }
    if (object->autoReset) object->signaled = false;
    return STATUS_SUCCESS;
}

std::string SidText(const UCHAR* sid) {
    std::string text = "S-1-" + std::to_string(sid[7]);
    for (UCHAR i = 0; i < sid[1]; ++i) {
        ULONG sub;
        std::memcpy(&sub, sid + 8 + 4 * i, 4);
        text += "-" + std::to_string(sub);
    }
    return text;
}

struct ThreadStart {
    PKSTART_ROUTINE routine;
    PVOID context;
    Object* thread;
    bool holdsDriver;
};

thread_local ThreadStart* t_current = nullptr;

NTSTATUS StartThread(PHANDLE handle, PKSTART_ROUTINE routine, PVOID context, bool holdsDriver) {
    StandinKernel& k = Kernel();
    Object* thread = NewObject(Object::Thread);
    auto* start = new ThreadStart{routine, context, thread, holdsDriver};
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        ++k.threadsRunning;
        if (holdsDriver) ++k.threadsHoldingDriver;
    }
    pthread_t id;
    if (pthread_create(
            &id, nullptr,
            [](void* p) -> void* {
                t_current = static_cast<ThreadStart*>(p);
                t_current->routine(t_current->context);
                return nullptr;
            },
            start) != 0)
        std::abort();
    pthread_detach(id);
    *handle = thread;
    return STATUS_SUCCESS;
}

NTSTATUS NTAPI StandinIoCreateSystemThread(PVOID ioObject, PHANDLE thread, ULONG, POBJECT_ATTRIBUTES, HANDLE,
                                           PCLIENT_ID, PKSTART_ROUTINE routine, PVOID context) {
    if (ioObject == nullptr) return STATUS_INVALID_PARAMETER;
    return StartThread(thread, routine, context, true);
}

}  // namespace

StandinKernel& Kernel() {
    static StandinKernel kernel;
    return kernel;
}

void StandinKernel::Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    hasIoCreateSystemThread = true;
    hasSystemRoot = true;
    logOpenStatus = STATUS_SUCCESS;
    logOpenBlocks = false;
    blockedOpens = 0;
    shortWrites = false;
    reparsePoints.clear();
    scriptedLogFile.clear();
    files.clear();
    folders = {"\\SystemRoot\\System32\\LogFiles", "\\??\\C:\\windows\\system32\\LogFiles"};
    creates.clear();
    securitySets.clear();
    lastSetProtected = false;
    poolTypes.clear();
    tableFilledAtCreate = tableFilledAtLink = initializingAtLink = false;
}

void StandinKernel::ReleaseOpens() {
    std::lock_guard<std::mutex> lock(mutex);
    logOpenBlocks = false;
    changed.notify_all();
}

bool StandinKernel::WaitForThreads(int seconds) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(seconds), [this] { return threadsRunning == 0; });
}

std::string StandinKernel::Contents(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    auto found = files.find(HeldAs(*this, path, true));
    return found == files.end() ? std::string() : found->second;
}

}  // namespace modemsim::test

using modemsim::test::Kernel;
using modemsim::test::Object;
using modemsim::test::StandinKernel;

extern "C" {

void IoCompleteRequest(PIRP irp, int) { ++irp->StandinCompletions; }

void RtlInitUnicodeString(PUNICODE_STRING out, PCWSTR text) {
    USHORT n = 0;
    while (text && text[n]) ++n;
    out->Buffer = const_cast<WCHAR*>(text);
    out->Length = static_cast<USHORT>(n * sizeof(WCHAR));
    out->MaximumLength = static_cast<USHORT>(out->Length + sizeof(WCHAR));
}

LARGE_INTEGER KeQueryPerformanceCounter(PLARGE_INTEGER frequency) {
    LARGE_INTEGER now;
    now.QuadPart = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count() *
                   10;
    if (frequency) frequency->QuadPart = 10000000;
    return now;
}

void KeQuerySystemTime(PLARGE_INTEGER now) { now->QuadPart = 133000000000000000LL; }

void KeInitializeMutex(KMUTEX* mutex, ULONG) {
    Object* o = NewObject(Object::Mutex);
    o->signaled = true;
    o->autoReset = true;
    mutex->standin = o;
}

LONG KeReleaseMutex(KMUTEX* mutex, BOOLEAN) {
    StandinKernel& k = Kernel();
    std::lock_guard<std::mutex> lock(k.mutex);
    static_cast<Object*>(mutex->standin)->signaled = true;
    k.changed.notify_all();
    return 0;
}

NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN, PLARGE_INTEGER timeout) {
    // Events and mutexes keep their stand-in object in their first field.
    return modemsim::test::WaitFor(static_cast<Object*>(static_cast<KEVENT*>(object)->standin), timeout);
}

NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE, BOOLEAN, PLARGE_INTEGER interval) {
    std::this_thread::sleep_for(std::chrono::microseconds(-interval->QuadPart / 10));
    return STATUS_SUCCESS;
}

void KeInitializeSpinLock(KSPIN_LOCK* lock) {
    static std::vector<std::unique_ptr<std::mutex>> locks;
    std::lock_guard<std::mutex> guard(Kernel().mutex);
    locks.push_back(std::make_unique<std::mutex>());
    *lock = reinterpret_cast<ULONG_PTR>(locks.back().get());
}
void KeAcquireSpinLock(KSPIN_LOCK* lock, KIRQL* oldIrql) {
    reinterpret_cast<std::mutex*>(*lock)->lock();
    *oldIrql = 0;
}
void KeReleaseSpinLock(KSPIN_LOCK* lock, KIRQL) { reinterpret_cast<std::mutex*>(*lock)->unlock(); }

void KeInitializeEvent(PKEVENT event, EVENT_TYPE type, BOOLEAN state) {
    Object* o = NewObject(Object::Event);
    o->signaled = state != 0;
    o->autoReset = type == SynchronizationEvent;
    event->standin = o;
}

LONG KeSetEvent(PKEVENT event, LONG, BOOLEAN) {
    StandinKernel& k = Kernel();
    std::lock_guard<std::mutex> lock(k.mutex);
    static_cast<Object*>(event->standin)->signaled = true;
    k.changed.notify_all();
    return 0;
}

void KeClearEvent(PKEVENT event) {
    std::lock_guard<std::mutex> lock(Kernel().mutex);
    static_cast<Object*>(event->standin)->signaled = false;
}

PVOID ExAllocatePoolWithTag(POOL_TYPE type, size_t bytes, ULONG) {
    {
        std::lock_guard<std::mutex> lock(Kernel().mutex);
        Kernel().poolTypes.push_back(type);
    }
    return std::malloc(bytes);
}

void ExFreePoolWithTag(PVOID block, ULONG) { std::free(block); }

NTSTATUS IoCreateDevice(PDRIVER_OBJECT driver, ULONG, PUNICODE_STRING, ULONG, ULONG, BOOLEAN,
                        PDEVICE_OBJECT* device) {
    StandinKernel& k = Kernel();
    std::lock_guard<std::mutex> lock(k.mutex);
    k.tableFilledAtCreate = driver->MajorFunction[IRP_MJ_CREATE] && driver->MajorFunction[IRP_MJ_CLOSE] &&
                            driver->MajorFunction[IRP_MJ_CLEANUP] &&
                            driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] && driver->DriverUnload;
    *device = new DEVICE_OBJECT{DO_DEVICE_INITIALIZING};
    driver->DeviceObject = *device;
    return STATUS_SUCCESS;
}

void IoDeleteDevice(PDEVICE_OBJECT device) { delete device; }

NTSTATUS IoCreateSymbolicLink(PUNICODE_STRING, PUNICODE_STRING) { return STATUS_SUCCESS; }
NTSTATUS IoDeleteSymbolicLink(PUNICODE_STRING) { return STATUS_SUCCESS; }

NTSTATUS ObOpenObjectByPointer(PVOID, ULONG, PVOID, ACCESS_MASK, PVOID, KPROCESSOR_MODE, PHANDLE handle) {
    *handle = NewObject(Object::Other);
    return STATUS_SUCCESS;
}

NTSTATUS ZwSetSecurityObject(HANDLE, ULONG information, PSECURITY_DESCRIPTOR descriptor) {
    StandinKernel& k = Kernel();
    std::lock_guard<std::mutex> lock(k.mutex);
    const auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    std::vector<modemsim::test::AceRecord> entries;
    if ((information & DACL_SECURITY_INFORMATION) && sd->Dacl) {
        const auto* bytes = reinterpret_cast<const UCHAR*>(sd->Dacl);
        std::size_t at = sizeof(ACL);
        for (USHORT i = 0; i < sd->Dacl->AceCount; ++i) {
            USHORT size;
            ACCESS_MASK mask;
            std::memcpy(&size, bytes + at + 2, 2);
            std::memcpy(&mask, bytes + at + 4, 4);
            entries.push_back({bytes[at + 1], mask, modemsim::test::SidText(bytes + at + 8)});
            at += size;
        }
    }
    k.securitySets.push_back(entries);
    k.lastSetProtected = (sd->Control & SE_DACL_PROTECTED) != 0;
    return STATUS_SUCCESS;
}

NTSTATUS ZwClose(HANDLE) { return STATUS_SUCCESS; }

NTSTATUS RtlCreateSecurityDescriptor(PSECURITY_DESCRIPTOR sd, ULONG revision) {
    std::memset(sd, 0, sizeof(SECURITY_DESCRIPTOR));
    static_cast<SECURITY_DESCRIPTOR*>(sd)->Revision = static_cast<UCHAR>(revision);
    return STATUS_SUCCESS;
}

NTSTATUS RtlCreateAcl(PACL acl, ULONG length, ULONG revision) {
    if (length < sizeof(ACL)) return STATUS_INVALID_PARAMETER;
    std::memset(acl, 0, sizeof(ACL));
    acl->AclRevision = static_cast<UCHAR>(revision);
    acl->AclSize = static_cast<USHORT>(length);
    return STATUS_SUCCESS;
}

// Appends an ACE as the kernel lays it out (header, mask, SID), within AclSize.
NTSTATUS RtlAddAccessAllowedAceEx(PACL acl, ULONG, ULONG flags, ACCESS_MASK mask, PSID sid) {
    auto* bytes = reinterpret_cast<UCHAR*>(acl);
    std::size_t used = sizeof(ACL);
    for (USHORT i = 0; i < acl->AceCount; ++i) {
        USHORT size;
        std::memcpy(&size, bytes + used + 2, 2);
        used += size;
    }
    const auto* s = static_cast<const UCHAR*>(sid);
    const std::size_t sidBytes = 8 + 4 * std::size_t(s[1]);
    const std::size_t aceBytes = 8 + sidBytes;
    if (used + aceBytes > acl->AclSize) return STATUS_INVALID_PARAMETER;
    UCHAR* ace = bytes + used;
    ace[0] = 0;  // ACCESS_ALLOWED_ACE_TYPE
    ace[1] = static_cast<UCHAR>(flags);
    const USHORT size = static_cast<USHORT>(aceBytes);
    std::memcpy(ace + 2, &size, 2);
    std::memcpy(ace + 4, &mask, 4);
    std::memcpy(ace + 8, s, sidBytes);
    ++acl->AceCount;
    return STATUS_SUCCESS;
}

NTSTATUS RtlSetDaclSecurityDescriptor(PSECURITY_DESCRIPTOR sd, BOOLEAN, PACL dacl, BOOLEAN) {
    static_cast<SECURITY_DESCRIPTOR*>(sd)->Dacl = dacl;
    return STATUS_SUCCESS;
}

NTSTATUS ZwCreateFile(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                      PIO_STATUS_BLOCK iosb, PLARGE_INTEGER, ULONG, ULONG, ULONG disposition, ULONG options,
                      PVOID, ULONG) {
    StandinKernel& k = Kernel();
    std::unique_lock<std::mutex> lock(k.mutex);
    modemsim::test::CreateCall call;
    std::string path = modemsim::test::Narrow(attributes->ObjectName);
    if (attributes->RootDirectory) {
        call.relative = true;
        path = static_cast<Object*>(attributes->RootDirectory)->path + "\\" + path;
    }
    call.path = path;
    call.options = options;
    call.disposition = disposition;
    call.access = access;
    if (auto* sd = static_cast<SECURITY_DESCRIPTOR*>(attributes->SecurityDescriptor)) {
        call.aclProtected = (sd->Control & SE_DACL_PROTECTED) != 0;
        const auto* bytes = reinterpret_cast<const UCHAR*>(sd->Dacl);
        std::size_t at = sizeof(ACL);
        for (USHORT i = 0; sd->Dacl && i < sd->Dacl->AceCount; ++i) {
            USHORT size;
            std::memcpy(&size, bytes + at + 2, 2);
            call.acl.emplace_back(bytes[at + 1], modemsim::test::SidText(bytes + at + 8));
            at += size;
        }
    }
    k.creates.push_back(call);
    const bool anyCase = (attributes->Attributes & OBJ_CASE_INSENSITIVE) != 0;
    if (!k.hasSystemRoot && modemsim::test::StartsWith(path, "\\SystemRoot\\", anyCase))
        return STATUS_OBJECT_PATH_NOT_FOUND;
    path = modemsim::test::HeldAs(k, path, anyCase);
    const bool isLog = path.size() > 4 && modemsim::test::EndsWith(path, ".log", anyCase);
    if (isLog && k.logOpenBlocks) {
        ++k.blockedOpens;
        k.changed.notify_all();
        k.changed.wait(lock, [&k] { return !k.logOpenBlocks; });
    }
    if (isLog && !NT_SUCCESS(k.logOpenStatus)) return k.logOpenStatus;
    const std::string parent = modemsim::test::HeldAs(k, path.substr(0, path.rfind('\\')), anyCase);
    const bool exists = k.folders.count(path) || k.files.count(path);
    if (!exists && !k.folders.count(parent)) return STATUS_OBJECT_PATH_NOT_FOUND;
    if (options & FILE_DIRECTORY_FILE)
        k.folders.insert(path);
    else
        k.files[path];
    Object* file = NewObject(Object::File);
    file->path = path;
    // Without FILE_OPEN_REPARSE_POINT a link would be followed elsewhere: the
    // stand-in then opens nothing the driver may write to.
    file->reparse = k.reparsePoints.count(path) != 0;
    if (file->reparse && !(options & FILE_OPEN_REPARSE_POINT)) file->path = "(followed) " + path;
    iosb->Status = STATUS_SUCCESS;
    *handle = file;
    return STATUS_SUCCESS;
}

NTSTATUS ZwWriteFile(HANDLE handle, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK iosb, PVOID data, ULONG length,
                     PLARGE_INTEGER, PULONG) {
    StandinKernel& k = Kernel();
    std::lock_guard<std::mutex> lock(k.mutex);
    const ULONG written = k.shortWrites && length > 0 ? length - 1 : length;
    k.files[static_cast<Object*>(handle)->path].append(static_cast<const char*>(data), written);
    iosb->Status = STATUS_SUCCESS;
    iosb->Information = written;
    return STATUS_SUCCESS;
}

NTSTATUS ZwQueryInformationFile(HANDLE handle, PIO_STATUS_BLOCK iosb, PVOID info, ULONG length,
                                FILE_INFORMATION_CLASS infoClass) {
    if (infoClass != FileBasicInformation || length < sizeof(FILE_BASIC_INFORMATION))
        return STATUS_INVALID_PARAMETER;
    auto* basic = static_cast<FILE_BASIC_INFORMATION*>(info);
    std::memset(basic, 0, sizeof(*basic));
    basic->FileAttributes = static_cast<Object*>(handle)->reparse ? FILE_ATTRIBUTE_REPARSE_POINT : 0x80;
    iosb->Status = STATUS_SUCCESS;
    return STATUS_SUCCESS;
}

PVOID MmGetSystemRoutineAddress(PUNICODE_STRING name) {
    if (modemsim::test::Narrow(name) != "IoCreateSystemThread" || !Kernel().hasIoCreateSystemThread)
        return nullptr;
    return reinterpret_cast<PVOID>(&modemsim::test::StandinIoCreateSystemThread);
}

NTSTATUS PsCreateSystemThread(PHANDLE thread, ULONG, POBJECT_ATTRIBUTES, HANDLE, PCLIENT_ID,
                              PKSTART_ROUTINE routine, PVOID context) {
    return modemsim::test::StartThread(thread, routine, context, false);
}

NTSTATUS PsTerminateSystemThread(NTSTATUS) {
    StandinKernel& k = Kernel();
    modemsim::test::ThreadStart* self = modemsim::test::t_current;
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        self->thread->signaled = true;
        --k.threadsRunning;
        if (self->holdsDriver) --k.threadsHoldingDriver;
        k.changed.notify_all();
    }
    delete self;
    pthread_exit(nullptr);
}

NTSTATUS ZwWaitForSingleObject(HANDLE handle, BOOLEAN, PLARGE_INTEGER timeout) {
    return modemsim::test::WaitFor(static_cast<Object*>(handle), timeout);
}

// The script: no values, but for a LogFile a test sets.
BOOLEAN MsScriptInit(const UNICODE_STRING*) { return TRUE; }

MS_SCRIPT* MsScriptOpen(void) {
    static int script;
    std::lock_guard<std::mutex> lock(Kernel().mutex);
    return Kernel().scriptedLogFile.empty() ? nullptr : reinterpret_cast<MS_SCRIPT*>(&script);
}

BOOLEAN MsScriptQueryDword(MS_SCRIPT*, const char*, ULONG*) { return FALSE; }

BOOLEAN MsScriptQueryText(MS_SCRIPT* script, const char* name, WCHAR* buf, ULONG capChars) {
    std::lock_guard<std::mutex> lock(Kernel().mutex);
    const std::wstring& text = Kernel().scriptedLogFile;
    if (!script || !common::EqualNoCase(name, "LogFile") || text.empty() || text.size() + 1 > capChars)
        return FALSE;
    for (std::size_t i = 0; i < text.size(); ++i) buf[i] = static_cast<WCHAR>(text[i]);
    buf[text.size()] = 0;
    return TRUE;
}

void MsScriptClose(MS_SCRIPT*) {}

}  // extern "C"
