// Lumbrix's ports hand out five kinds of handle. Each is a type of its own:
// none passes for another, a number passes for none, and a port or holder
// takes only its own kind. These checks fail to compile should any two of
// them become the same integer again.
#include <cstdint>
#include <string>
#include <type_traits>

#include "lumbrix/core/dde_client.h"
#include "lumbrix/core/registry.h"
#include "lumbrix/core/window_finder.h"

namespace {

using lumbrix::DdeClient;
using lumbrix::DdeConversation;
using lumbrix::DdeInstance;
using lumbrix::DdeStringHandle;
using lumbrix::Registry;
using lumbrix::RegKey;
using lumbrix::WindowFinder;
using lumbrix::WindowHandle;

// True when `From` converts implicitly to none of `To`.
template <typename From, typename... To>
constexpr bool ConvertsToNoneOf = (!std::is_convertible_v<From, To> && ...);

// No handle passes for another kind, nor for a number.
static_assert(ConvertsToNoneOf<RegKey, DdeInstance, DdeStringHandle, DdeConversation, WindowHandle,
                               std::uintptr_t, int>);
static_assert(ConvertsToNoneOf<DdeInstance, RegKey, DdeStringHandle, DdeConversation, WindowHandle,
                               std::uint32_t, int>);
static_assert(ConvertsToNoneOf<DdeStringHandle, RegKey, DdeInstance, DdeConversation, WindowHandle,
                               std::uintptr_t, int>);
static_assert(ConvertsToNoneOf<DdeConversation, RegKey, DdeInstance, DdeStringHandle, WindowHandle,
                               std::uintptr_t, int>);
static_assert(ConvertsToNoneOf<WindowHandle, RegKey, DdeInstance, DdeStringHandle, DdeConversation,
                               std::uintptr_t, int>);
// No number (a literal 0 included) passes for a handle.
static_assert(
    ConvertsToNoneOf<std::uintptr_t, RegKey, DdeInstance, DdeStringHandle, DdeConversation, WindowHandle>);
static_assert(ConvertsToNoneOf<std::uint32_t, DdeInstance>);
static_assert(ConvertsToNoneOf<int, RegKey, DdeInstance, DdeStringHandle, DdeConversation, WindowHandle>);

// The ports take their own kind and no other: each refused call has its
// accepted twin beside it, so that a refusal for any other reason shows.
static_assert(std::is_invocable_v<decltype(&DdeClient::Execute), DdeClient&, DdeConversation, const char*,
                                  std::uint32_t, std::uint32_t>);
static_assert(!std::is_invocable_v<decltype(&DdeClient::Execute), DdeClient&, DdeStringHandle, const char*,
                                   std::uint32_t, std::uint32_t>);
static_assert(std::is_invocable_v<decltype(&DdeClient::Connect), DdeClient&, DdeInstance, DdeStringHandle,
                                  DdeStringHandle>);
static_assert(!std::is_invocable_v<decltype(&DdeClient::Connect), DdeClient&, std::uint32_t, DdeStringHandle,
                                   DdeStringHandle>);
static_assert(!std::is_invocable_v<decltype(&DdeClient::Connect), DdeClient&, DdeInstance, DdeConversation,
                                   DdeStringHandle>);
static_assert(!std::is_invocable_v<decltype(&DdeClient::Connect), DdeClient&, DdeInstance, DdeStringHandle,
                                   DdeConversation>);
static_assert(std::is_invocable_v<decltype(&DdeClient::Disconnect), DdeClient&, DdeConversation>);
static_assert(!std::is_invocable_v<decltype(&DdeClient::Disconnect), DdeClient&, DdeStringHandle>);
static_assert(
    std::is_invocable_v<decltype(&DdeClient::FreeStringHandle), DdeClient&, DdeInstance, DdeStringHandle>);
static_assert(
    !std::is_invocable_v<decltype(&DdeClient::FreeStringHandle), DdeClient&, DdeInstance, DdeConversation>);
static_assert(
    !std::is_invocable_v<decltype(&DdeClient::FreeStringHandle), DdeClient&, std::uint32_t, DdeStringHandle>);
static_assert(std::is_invocable_v<decltype(&DdeClient::Initialize), DdeClient&, DdeInstance&>);
static_assert(!std::is_invocable_v<decltype(&DdeClient::Initialize), DdeClient&, std::uint32_t&>);
static_assert(std::is_invocable_v<decltype(&DdeClient::Uninitialize), DdeClient&, DdeInstance>);
static_assert(!std::is_invocable_v<decltype(&DdeClient::Uninitialize), DdeClient&, std::uint32_t>);
static_assert(std::is_invocable_v<decltype(&Registry::CloseKey), Registry&, RegKey>);
static_assert(!std::is_invocable_v<decltype(&Registry::CloseKey), Registry&, WindowHandle>);
static_assert(!std::is_invocable_v<decltype(&Registry::CloseKey), Registry&, std::uintptr_t>);
static_assert(
    std::is_invocable_v<decltype(&Registry::OpenKey), Registry&, RegKey, const std::string&, RegKey&>);
static_assert(!std::is_invocable_v<decltype(&Registry::OpenKey), Registry&, RegKey, const std::string&,
                                   std::uintptr_t&>);
static_assert(std::is_invocable_v<decltype(&WindowFinder::PostClose), WindowFinder&, WindowHandle>);
static_assert(!std::is_invocable_v<decltype(&WindowFinder::PostClose), WindowFinder&, DdeConversation>);
static_assert(!std::is_invocable_v<decltype(&WindowFinder::PostClose), WindowFinder&, std::uintptr_t>);

// The holders take only the kind they end.
static_assert(std::is_constructible_v<lumbrix::DdeRegistration, DdeInstance, lumbrix::DdeUninitializer>);
static_assert(!std::is_constructible_v<lumbrix::DdeRegistration, std::uint32_t, lumbrix::DdeUninitializer>);
static_assert(std::is_constructible_v<lumbrix::DdeString, DdeStringHandle, lumbrix::DdeStringFreer>);
static_assert(!std::is_constructible_v<lumbrix::DdeString, DdeConversation, lumbrix::DdeStringFreer>);
static_assert(
    std::is_constructible_v<lumbrix::DdeConversationHolder, DdeConversation, lumbrix::DdeDisconnector>);
static_assert(
    !std::is_constructible_v<lumbrix::DdeConversationHolder, DdeStringHandle, lumbrix::DdeDisconnector>);
static_assert(std::is_constructible_v<lumbrix::OwnedRegKey, RegKey, lumbrix::RegKeyCloser>);
static_assert(!std::is_constructible_v<lumbrix::OwnedRegKey, std::uintptr_t, lumbrix::RegKeyCloser>);

// "None" is the platform's null handle, which the adapters pass through as is.
static_assert(static_cast<std::uintptr_t>(lumbrix::kNoRegKey) == 0);
static_assert(static_cast<std::uint32_t>(lumbrix::kNoDdeInstance) == 0);
static_assert(static_cast<std::uintptr_t>(lumbrix::kNoStringHandle) == 0);
static_assert(static_cast<std::uintptr_t>(lumbrix::kNoConversation) == 0);
static_assert(static_cast<std::uintptr_t>(lumbrix::kNoWindow) == 0);

}  // namespace
