// Linked into the application library when its relative relocations are packed (DT_RELR, see CMakeLists.txt).
// glibc 2.36 loads such a library only when it names glibc's GLIBC_ABI_DT_RELR version, which lld 14 does not
// add by itself; this reference to the version's own symbol makes the link record it.
__asm__(".symver tevra_glibc_abi_dt_relr, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");
extern "C" const char tevra_glibc_abi_dt_relr[];
extern "C" __attribute__((used, retain, visibility("hidden"))) const void* const tevra_packed_relocations_need =
    tevra_glibc_abi_dt_relr;
