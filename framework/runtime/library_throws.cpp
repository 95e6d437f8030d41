// Linked into each shipped program in place of the C++ library's own
// functions of the same names: the library's error paths (a string or vector
// asked to outgrow max_size(), a bad function call, and the like) throw
// through these. The library's versions build std::logic_error and its kin,
// which carry a reference-counted copy of their message and so drag a second,
// complete string implementation into the program (about 55 KB of the 32-bit
// image). These throw std::bad_alloc, which carries nothing. Every handler in
// the programs catches whatever is thrown (catch (...)), so only the type of
// an exception that these programs never meet in practice changes.
#include <new>

namespace std {

[[noreturn]] void __throw_bad_alloc() { throw bad_alloc(); }
[[noreturn]] void __throw_bad_array_new_length() { throw bad_alloc(); }
[[noreturn]] void __throw_length_error(const char*) { throw bad_alloc(); }
[[noreturn]] void __throw_logic_error(const char*) { throw bad_alloc(); }
[[noreturn]] void __throw_out_of_range(const char*) { throw bad_alloc(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { throw bad_alloc(); }
[[noreturn]] void __throw_invalid_argument(const char*) { throw bad_alloc(); }
[[noreturn]] void __throw_bad_function_call() { throw bad_alloc(); }
[[noreturn]] void __throw_bad_optional_access() { throw bad_alloc(); }

}  // namespace std
