/*
 * The one access list of the driver's objects: full access for SYSTEM and the
 * Administrators group, nobody else ("D:P(A;;FA;;;SY)(A;;FA;;;BA)"). The device
 * gets it, and the log folder, whose files inherit it. Kernel only.
 */
#ifndef MODEMSIM_SECURITY_H
#define MODEMSIM_SECURITY_H

#include "kernel.h"

/* A SID with up to two sub-authorities, laid out as the kernel reads a SID. */
typedef struct {
    UCHAR Revision;
    UCHAR SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    ULONG SubAuthority[2];
} MS_SMALL_SID;

/* An absolute security descriptor and the access list it points to. */
typedef struct {
    SECURITY_DESCRIPTOR sd;
    union {
        ACL acl;
        UCHAR bytes[sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) + sizeof(MS_SMALL_SID))];
    } dacl;
} MS_ADMIN_ONLY;

/* Fills `out` (which must stay where it is while the descriptor is used);
   aceFlags: 0, or OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE for a folder
   whose files and folders take the same list. The list is protected: nothing
   is inherited from above. */
NTSTATUS MsAdminOnlyDescriptor(MS_ADMIN_ONLY* out, UCHAR aceFlags);

#endif
