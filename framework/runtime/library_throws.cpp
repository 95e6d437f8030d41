// The C++ library's error paths (a string or vector asked to outgrow
// max_size(), a bad function call, and the like) throw through a few functions
// of libstdc++ (std::__throw_length_error and its kin). The library's versions
// build std::logic_error and its kin, which carry a reference-counted copy of
// their message and so drag a second, complete string implementation into the
// program (about 55 KB of the 32-bit image).
//
// The link of each shipped program sends every call to those functions here
// instead (ld's --wrap, cmake/size.cmake): these throw std::bad_alloc, which
// carries nothing. Nothing of the library is redefined; its own definitions
// are simply never reached, and the link map check of cmake/size.cmake fails
// the build if they, or the classes they throw, are linked in all the same.
// Every handler in the programs catches whatever is thrown (catch (...)), so
// only the type of an exception that these programs never meet in practice
// changes.
#include <new>

// The names are those --wrap gives the callers' references: "__wrap_" and the
// library function's mangled name.
extern "C" {

[[noreturn]] void __wrap__ZSt17__throw_bad_allocv() { throw std::bad_alloc(); }
[[noreturn]] void __wrap__ZSt28__throw_bad_array_new_lengthv() { throw std::bad_alloc(); }
[[noreturn]] void __wrap__ZSt20__throw_length_errorPKc(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __wrap__ZSt19__throw_logic_errorPKc(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __wrap__ZSt20__throw_out_of_rangePKc(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __wrap__ZSt24__throw_out_of_range_fmtPKcz(const char*, ...) { throw std::bad_alloc(); }
[[noreturn]] void __wrap__ZSt24__throw_invalid_argumentPKc(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __wrap__ZSt25__throw_bad_function_callv() { throw std::bad_alloc(); }

}  // extern "C"
