/* Fills in the trap number that qemu leaves out, so that 32-bit Wine under emulation can catch faults.
 *
 * Preloaded into every process of the 32-bit Wine chroot.
 *
 * qemu's user-mode emulation leaves the x86 trap number at -1 in the signal
 * frames it builds, and 32-bit Wine tells faults apart by that number: an
 * access violation would become "unexpected trap -1", which no program can
 * catch (Wine's own guard pages fail the same way). This library wraps
 * sigaction() for the fault signals and, before the program's handler runs,
 * fills in the number the processor would have reported, from the signal's
 * code. A trap number that is already set is left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <string.h>
#include <ucontext.h>

#ifndef __i386__
#error "this library is for the 32-bit x86 chroot only"
#endif

enum {
    TRAP_DIVIDE = 0,
    TRAP_DEBUG = 1,
    TRAP_BREAKPOINT = 3,
    TRAP_OVERFLOW = 4,
    TRAP_INVALID_OPCODE = 6,
    TRAP_PROTECTION = 13,
    TRAP_PAGE_FAULT = 14,
    TRAP_FPU_ERROR = 16,
    TRAP_ALIGNMENT = 17,
};

typedef int (*sigaction_fn)(int, const struct sigaction*, struct sigaction*);

/* The handlers the program asked for, by signal number. */
static struct sigaction wanted[NSIG];

static int is_fault_signal(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGTRAP || sig == SIGILL;
}

static int trap_number(int sig, const siginfo_t* info) {
    switch (sig) {
        case SIGSEGV:
            return info->si_code == SI_KERNEL ? TRAP_PROTECTION : TRAP_PAGE_FAULT;
        case SIGBUS:
            return TRAP_ALIGNMENT;
        case SIGFPE:
            if (info->si_code == FPE_INTDIV) return TRAP_DIVIDE;
            if (info->si_code == FPE_INTOVF) return TRAP_OVERFLOW;
            return TRAP_FPU_ERROR;
        case SIGTRAP:
            return info->si_code == TRAP_TRACE ? TRAP_DEBUG : TRAP_BREAKPOINT;
        case SIGILL:
            return TRAP_INVALID_OPCODE;
        default:
            return -1;
    }
}

static void fill_trap_number(int sig, siginfo_t* info, void* context) {
    ucontext_t* uc = context;
    if (uc != NULL && info != NULL && uc->uc_mcontext.gregs[REG_TRAPNO] < 0)
        uc->uc_mcontext.gregs[REG_TRAPNO] = trap_number(sig, info);

    const struct sigaction* handler = &wanted[sig];
    if (handler->sa_flags & SA_SIGINFO)
        handler->sa_sigaction(sig, info, context);
    else if (handler->sa_handler != SIG_DFL && handler->sa_handler != SIG_IGN)
        handler->sa_handler(sig);
}

static sigaction_fn real_sigaction(void) {
    static sigaction_fn real;
    if (real == NULL) real = (sigaction_fn)dlsym(RTLD_NEXT, "sigaction");
    return real;
}

int sigaction(int sig, const struct sigaction* act, struct sigaction* old) {
    sigaction_fn real = real_sigaction();
    if (real == NULL) return -1;
    if (sig <= 0 || sig >= NSIG || !is_fault_signal(sig)) return real(sig, act, old);

    struct sigaction previous = wanted[sig];
    int installed_by_us = 0;
    int rc;
    if (act != NULL && act->sa_handler != SIG_DFL && act->sa_handler != SIG_IGN) {
        struct sigaction ours = *act;
        ours.sa_flags |= SA_SIGINFO;
        ours.sa_sigaction = fill_trap_number;
        wanted[sig] = *act;
        installed_by_us = 1;
        rc = real(sig, &ours, old);
    } else {
        rc = real(sig, act, old);
    }
    if (rc != 0) {
        if (installed_by_us) wanted[sig] = previous;
        return rc;
    }
    /* The caller sees the handler it installed, not ours. */
    if (old != NULL && old->sa_sigaction == fill_trap_number) *old = previous;
    if (act != NULL && !installed_by_us) memset(&wanted[sig], 0, sizeof wanted[sig]);
    return 0;
}
