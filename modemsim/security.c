#include "security.h"

static void InitNtSid(MS_SMALL_SID* sid, UCHAR count, ULONG first, ULONG second) {
    static const SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    sid->Revision = SID_REVISION;
    sid->SubAuthorityCount = count;
    sid->IdentifierAuthority = nt;
    sid->SubAuthority[0] = first;
    sid->SubAuthority[1] = second;
}

NTSTATUS MsAdminOnlyDescriptor(MS_ADMIN_ONLY* out, UCHAR aceFlags) {
    MS_SMALL_SID system, admins;
    NTSTATUS status;
    InitNtSid(&system, 1, SECURITY_LOCAL_SYSTEM_RID, 0);
    InitNtSid(&admins, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
    status = RtlCreateSecurityDescriptor(&out->sd, SECURITY_DESCRIPTOR_REVISION);
    if (NT_SUCCESS(status)) status = RtlCreateAcl(&out->dacl.acl, sizeof(out->dacl), ACL_REVISION);
    if (NT_SUCCESS(status))
        status =
            RtlAddAccessAllowedAceEx(&out->dacl.acl, ACL_REVISION, aceFlags, FILE_ALL_ACCESS, (PSID)&system);
    if (NT_SUCCESS(status))
        status =
            RtlAddAccessAllowedAceEx(&out->dacl.acl, ACL_REVISION, aceFlags, FILE_ALL_ACCESS, (PSID)&admins);
    if (NT_SUCCESS(status)) status = RtlSetDaclSecurityDescriptor(&out->sd, TRUE, &out->dacl.acl, FALSE);
    if (NT_SUCCESS(status)) out->sd.Control |= SE_DACL_PROTECTED;
    return status;
}
