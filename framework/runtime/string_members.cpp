// The members of std::string that the shipped programs call, instantiated
// here from the library's own headers so that the link takes them from this
// file instead of the C++ library's string-inst.o. That member holds every
// member of std::string in one object whose unwind tables the default linker
// script keeps whole, and those tables keep all of its code: about 33 KB of
// the 32-bit image, of which the programs call a tenth. Linked into each
// shipped program (trim_windows_program), where its unwind tables describe
// only these.
//
// The code is the library's (the same headers and templates), so the
// programs behave as before. A member that the programs start to call and
// that is missing here brings string-inst.o back: the link still works, the
// image grows, and the size test (e2e.test_pe_headers) says so; add the member
// here (`make size` names string-inst.o among the largest members).
//
// The library declares its own instantiation of std::string extern, and this
// compiler then emits no copy of an inline member (it expects the library's).
// This file alone lifts that declaration, so that whatever these members call
// is emitted here too, and names the one inline member that other files call
// out of line by its address.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
#include <string>

using String = std::basic_string<char>;
using Size = String::size_type;

// Construction, assignment and storage.
template String::basic_string(const String&);
template String::basic_string(String&&) noexcept;
template String& String::operator=(String&&);
template void String::_M_construct(Size, char);
template String::pointer String::_M_create(Size&, Size);
template void String::_M_dispose();
template void String::_M_assign(const String&);
template void String::_M_mutate(Size, Size, const char*, Size);
template void String::reserve(Size);
template void String::resize(Size);
template void String::resize(Size, char);
template void String::_S_copy(char*, const char*, Size);

// Copying a range of characters is inline in the class, but the other files
// call it out of line; an instantiation can name only one of its two overloads
// through its address (explicit instantiation ignores its being private).
using CopyChars = void (*)(char*, const char*, const char*);
template <CopyChars Function>
struct OutOfLine {
    static const CopyChars address;
};
template <CopyChars Function>
const CopyChars OutOfLine<Function>::address = Function;
template struct OutOfLine<&String::_S_copy_chars>;

// Changing the text.
template String& String::assign(const char*);
template String& String::append(const char*);
template String& String::append(const char*, Size);
template String& String::append(const String&);
template String& String::_M_append(const char*, Size);
template String& String::insert(Size, const char*);
template String& String::insert(Size, const String&);
template String& String::replace(Size, Size, const char*, Size);
template String& String::_M_replace(Size, Size, const char*, Size);
template void String::push_back(char);
template void String::pop_back() noexcept;

// Reading it.
template String String::substr(Size, Size) const;
template Size String::find(char, Size) const noexcept;
template Size String::find(const char*, Size) const noexcept;
template Size String::rfind(char, Size) const noexcept;
template Size String::find_last_of(const char*, Size) const noexcept;
template int String::compare(const char*) const;
template int String::compare(const String&) const;
template int String::compare(Size, Size, const String&) const;
