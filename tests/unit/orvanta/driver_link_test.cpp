/*
 * Drives the request header codec, the block builder and CDriverLink against an in-memory device,
 * with no real driver behind them. A test registers the device path in a FakeDeviceIo, makes a
 * link over its Port(), sends a request, then checks both what went out and what came back. The
 * fake logs a block before its handler runs, so the logged bytes are the request and not the
 * reply. The path must be registered before sending, or the open fails and no call is logged. The
 * port holds only a reference to the fake, so the fake is declared before the link and outlives
 * it.
 */
#include "orvanta/core/driver_link.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "fake_device_io.h"
#include "orvanta/core/little_endian.h"
#include "orvanta/core/request_block.h"

namespace orvanta {
namespace {

using test::DriverAnswer;
using test::DriverCompletion;
using test::FakeDeviceIo;

// The full path the link has to form from the name "modemsim". The fake compares paths exactly, so
// a test that expects a device inserts this very string.
constexpr char kPath[] = "\\\\.\\modemsim";

// The decoder gets only a pointer, so the block must hold at least the 32 header bytes.
std::int32_t StatusOf(const std::vector<std::uint8_t>& block) {
    return wire::DecodeRequestHeader(block.data()).dwStatus;
}

// Checks raw bytes as well as the round trip: an encoder and decoder that shared the same wrong
// byte order would still agree with each other.
TEST(DriverRequestTest, HeaderRoundTripsLittleEndian) {
    wire::DRIVER_REQUEST header;
    header.dwCommand = 0x11223344u;
    header.dwDataLength = 0x55667788u;
    header.dwReserved = 0x99AABBCCu;
    header.dwStatus = -2;
    header.dwParam1 = 1;
    header.dwParam2 = 0x80000000u;
    header.dwParam3 = 0xFFFFFFFFu;
    header.dwParam4 = 0x01020304u;
    std::array<std::uint8_t, 32> bytes{};
    wire::EncodeRequestHeader(header, bytes.data());
    // 0x11223344 is stored lowest byte first, so 0x44 is at offset 0 and 0x11 at offset 3. The
    // status -2 is 0xFFFFFFFE, so its bytes at offsets 12 to 15 run from 0xFE to 0xFF.
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[3], 0x11);
    EXPECT_EQ(bytes[12], 0xFE);
    EXPECT_EQ(bytes[15], 0xFF);
    const wire::DRIVER_REQUEST back = wire::DecodeRequestHeader(bytes.data());
    EXPECT_EQ(back.dwCommand, header.dwCommand);
    EXPECT_EQ(back.dwDataLength, header.dwDataLength);
    EXPECT_EQ(back.dwReserved, header.dwReserved);
    EXPECT_EQ(back.dwStatus, -2);
    EXPECT_EQ(back.dwParam2, header.dwParam2);
    EXPECT_EQ(back.dwParam3, header.dwParam3);
    EXPECT_EQ(back.dwParam4, header.dwParam4);

    // Only the status field, at offset 12, is replaced. 0x80000000 is the bit pattern of
    // INT32_MIN, so the decoder must reinterpret the bits and not clamp the value.
    StoreLe32(bytes.data() + 12, 0x80000000u);
    EXPECT_EQ(wire::DecodeRequestHeader(bytes.data()).dwStatus, INT32_MIN);
}

// The named requests carry the fields the driver expects of each; what a
// caller does not choose (param3, param4) is 0.
TEST(DriverRequestTest, NamedRequestsFillTheirFields) {
    // The expected param1 and test id are plain numbers in the rows, so changing a TEST_ID
    // constant fails here instead of moving both sides together.
    struct Row {
        const char* name;
        DriverRequest request;
        std::uint32_t command;
        std::uint32_t param1;
        std::uint32_t testId;
    };
    const Row rows[] = {
        {"start scroll", DriverRequest::Start(TEST_ID_SCROLL), DRV_CMD_START, 1000, 100},
        {"start move", DriverRequest::Start(TEST_ID_MOVE), DRV_CMD_START, 1000, 101},
        {"start nothing", DriverRequest::Start(TEST_ID_NOTHING), DRV_CMD_START, 1000, 102},
        {"stop scroll", DriverRequest::Stop(TEST_ID_SCROLL), DRV_CMD_STOP, 0, 100},
        {"stop move", DriverRequest::Stop(TEST_ID_MOVE), DRV_CMD_STOP, 0, 101},
        {"stop nothing", DriverRequest::Stop(TEST_ID_NOTHING), DRV_CMD_STOP, 0, 102},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint8_t payload[4] = {0x11, 0x22, 0x33, 0x44};
        const std::vector<std::uint8_t> block = wire::BuildRequestBlock(row.request, payload, 4);
        // 32 header bytes plus 4 of payload. This is an ASSERT because the checks below read up to
        // the last of those bytes.
        ASSERT_EQ(block.size(), 36u);
        const wire::DRIVER_REQUEST header = wire::DecodeRequestHeader(block.data());
        EXPECT_EQ(header.dwCommand, row.command);
        EXPECT_EQ(header.dwDataLength, 4u);
        EXPECT_EQ(header.dwReserved, 0u);
        // The status goes out as -1, so a driver that never writes it leaves the caller with a
        // failure; the "status unwritten" row of ReplyRules relies on this.
        EXPECT_EQ(header.dwStatus, -1);
        EXPECT_EQ(header.dwParam1, row.param1);
        EXPECT_EQ(header.dwParam2, row.testId);
        EXPECT_EQ(header.dwParam3, 0u);
        EXPECT_EQ(header.dwParam4, 0u);
        // The payload starts right behind the header. Its bytes 11 22 33 44 read as 0x44332211
        // little-endian, which shows they were copied in order.
        EXPECT_EQ(LoadLe32(block.data() + 32), 0x44332211u);
    }
}

// A named request and the described positional operation send the same
// block, and so do their allocating forms.
TEST(DriverLinkTest, NamedRequestsGoOutAsThePositionalOnes) {
    // No handler is set, so the fake reports success and returns the block as sent. The zeros in
    // buffer therefore stay zeros, and the second request starts from the same payload as the
    // first.
    FakeDeviceIo io;
    io.devices.insert(kPath);
    CDriverLink link(io.Port(), "modemsim");
    std::uint8_t buffer[4] = {};
    link.SendRequest(DriverRequest::Start(TEST_ID_MOVE), buffer, 4);
    link.SendRequest(DRV_CMD_START, buffer, 4, 1000, TEST_ID_MOVE, 0, 0);
    std::uint32_t length = 4;
    std::unique_ptr<std::uint8_t[]> reply;
    link.SendRequestEx(DriverRequest::Stop(TEST_ID_MOVE), length, reply);
    // SendRequestEx changes length and reply in place. Both go back to the first call's inputs, so
    // a difference between the blocks can only come from the request form.
    length = 4;
    reply.reset();
    link.SendRequestEx(DRV_CMD_STOP, length, reply, 0, TEST_ID_MOVE, 0, 0);
    ASSERT_EQ(io.calls.size(), 4u);
    EXPECT_EQ(io.calls[0].block, io.calls[1].block);
    EXPECT_EQ(io.calls[2].block, io.calls[3].block);
    // Equal blocks could still both carry the wrong command, so one of them is checked on its own.
    EXPECT_EQ(wire::DecodeRequestHeader(io.calls[2].block.data()).dwCommand, DRV_CMD_STOP);
}

// The link owns the device I/O it opens the device through: held on after
// whatever made it has gone (as ScrollState holds it past the view), it
// still reaches the device, and its device I/O goes with it, once. A link
// made without device I/O finds no device.
TEST(DriverLinkTest, OwnsItsDeviceIo) {
    // Forwards opens to the shared fake and counts its own destruction in an int that lives
    // outside it, so the count can still be read once the object is gone.
    class CountedIo : public DeviceIo {
    public:
        CountedIo(DeviceIo& devices, int& destroyed) : m_devices(devices), m_destroyed(destroyed) {}
        ~CountedIo() override { ++m_destroyed; }
        std::unique_ptr<Device> Open(const std::string& path) override { return m_devices.Open(path); }

    private:
        DeviceIo& m_devices;
        int& m_destroyed;
    };
    FakeDeviceIo devices;
    devices.devices.insert(kPath);
    int destroyed = 0;
    std::unique_ptr<CDeviceChannel> link;
    {
        // Ownership moves into the link, and the local pointer ends with this scope. From here on
        // only the link keeps the device I/O alive.
        auto io = std::make_unique<CountedIo>(devices, destroyed);
        link = std::make_unique<CDriverLink>(std::move(io), "modemsim");
    }
    EXPECT_TRUE(link->IsPresent());
    std::uint8_t buffer[4] = {};
    link->SendRequest(DriverRequest::Stop(TEST_ID_SCROLL), buffer, 4);
    EXPECT_EQ(devices.calls.size(), 1u);
    EXPECT_EQ(destroyed, 0);
    // The link is destroyed through its base pointer, so reaching a count of 1 also depends on
    // CDeviceChannel having a virtual destructor.
    link.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(devices.openHandles, 0);

    // With a null port the link must answer "no device" and -1 instead of calling through the
    // pointer.
    CDriverLink without(nullptr, "modemsim");
    EXPECT_FALSE(without.IsPresent());
    EXPECT_EQ(without.SendRequest(DriverRequest::Start(TEST_ID_SCROLL), buffer, 4), -1);
}

TEST(DriverLinkTest, DevicePathIsPrefixPlusName) {
    FakeDeviceIo io;
    EXPECT_EQ(CDriverLink(io.Port(), "modemsim").GetDevicePath(), kPath);
    EXPECT_EQ(CDriverLink(io.Port(), "").GetDevicePath(), "\\\\.\\");
}

TEST(DriverLinkTest, IsPresentOpensAndClosesAtOnce) {
    FakeDeviceIo io;
    io.devices.insert(kPath);
    EXPECT_TRUE(CDriverLink(io.Port(), "modemsim").IsPresent());
    // The fake counts only opens that succeed, so the failed lookups below do not add to opens;
    // they show up in openAttempts alone.
    EXPECT_EQ(io.opens, 1);
    EXPECT_EQ(io.openHandles, 0);
    EXPECT_FALSE(CDriverLink(io.Port(), "other").IsPresent());
    // An empty name still gives a non-empty path that does not open.
    EXPECT_FALSE(CDriverLink(io.Port(), "").IsPresent());
    EXPECT_EQ(io.openAttempts.back(), "\\\\.\\");
    // Presence is decided by opening the device; no request reaches the driver for it.
    EXPECT_TRUE(io.calls.empty());
}

TEST(DriverLinkTest, BlockGoesOutByteForByte) {
    FakeDeviceIo io;
    io.devices.insert(kPath);
    CDriverLink link(io.Port(), "modemsim");
    std::uint8_t payload[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    link.SendRequest(DRV_CMD_START, payload, 4, 1000, TEST_ID_SCROLL, 0x01020304u, 0xCAFEBABEu);
    ASSERT_EQ(io.calls.size(), 1u);
    EXPECT_EQ(io.calls[0].code, 0x222000u);
    // Written out by hand and not built with the encoder, so a mistake in the encoder cannot
    // cancel itself out. For example, 1000 is 0x3E8 and goes out as E8 03 00 00.
    const std::vector<std::uint8_t> expected = {
        0x03, 0x00, 0x00, 0xF0,  // dwCommand
        0x04, 0x00, 0x00, 0x00,  // dwDataLength
        0x00, 0x00, 0x00, 0x00,  // dwReserved
        0xFF, 0xFF, 0xFF, 0xFF,  // dwStatus
        0xE8, 0x03, 0x00, 0x00,  // dwParam1 = 1000
        0x64, 0x00, 0x00, 0x00,  // dwParam2 = 100
        0x04, 0x03, 0x02, 0x01,  // dwParam3
        0xBE, 0xBA, 0xFE, 0xCA,  // dwParam4
        0xA1, 0xB2, 0xC3, 0xD4,  // payload
    };
    EXPECT_EQ(io.calls[0].block, expected);
}

TEST(DriverLinkTest, NullBufferSendsHeaderOnlyWithLengthZero) {
    FakeDeviceIo io;
    io.devices.insert(kPath);
    // The handler sees a 32-byte block but writes a data length of 4. The link has no payload
    // bytes and no caller buffer to copy to, yet must still hand back the status 0.
    io.driver = [](std::vector<std::uint8_t>& b) {
        StoreLe32(b.data() + 4, 4);  // claims a payload it cannot carry
        StoreLe32(b.data() + 12, 0);
        return DriverAnswer{DriverCompletion::Success, 32};
    };
    CDriverLink link(io.Port(), "modemsim");
    EXPECT_EQ(link.SendRequest(DRV_CMD_STOP, nullptr, 4, 0, TEST_ID_MOVE, 0, 0), 0);
    ASSERT_EQ(io.calls.size(), 1u);
    // The caller's length of 4 is dropped along with the null buffer: no payload is appended and
    // the header says 0, so header and block size agree.
    EXPECT_EQ(io.calls[0].block.size(), 32u);
    EXPECT_EQ(wire::DecodeRequestHeader(io.calls[0].block.data()).dwDataLength, 0u);
}

TEST(DriverLinkTest, MissingDeviceGivesMinusOneAndSendsNothing) {
    FakeDeviceIo io;
    CDriverLink link(io.Port(), "absent");
    // The 0xBD fill makes a stray write visible: a failed open must leave the caller's bytes
    // alone, not clear them.
    std::uint8_t buffer[4] = {0xBD, 0xBD, 0xBD, 0xBD};
    EXPECT_EQ(link.SendRequest(DRV_CMD_START, buffer, 4, 1000, TEST_ID_SCROLL, 0, 0), -1);
    EXPECT_TRUE(io.calls.empty());
    EXPECT_EQ(buffer[0], 0xBD);
}

// The reply rules, one row per way a driver can complete the request. Each
// reply is taken twice: into the caller's 4-byte buffer (SendRequest), and
// into a buffer the link allocates for a null one (SendRequestEx, 4 bytes
// sent), which never grows past what was sent, whatever the driver claims.
struct ReplyCase {
    // The table line of the row, printed through SCOPED_TRACE so that a failure points at its
    // case.
    int line;
    const char* what;
    DriverCompletion completion;
    std::uint32_t information;  // bytes the driver reports
    bool writeStatus;           // driver writes dwStatus = 7
    std::uint32_t replyLength;  // dwDataLength the driver writes back
    // 7 when the driver's header came back, -1 when the status still holds what was sent.
    int expectedStatus;
    std::uint32_t expectedBuffer;  // the caller's 4 bytes afterwards, little-endian
    // On an accepted reply this is the smaller of 4 and the driver's dwDataLength. When the
    // payload is refused it stays at 4.
    std::uint32_t expectedLength;  // the length SendRequestEx hands back (4 sent)
};

TEST(DriverLinkTest, ReplyRules) {
    // The payload counts only if the call succeeds and reports exactly the block's 36 bytes; 32
    // and 40 are both refused, while the status is taken either way. An overflow also yields 7,
    // because the fake copies the header back before returning false, whereas an error copies
    // nothing and leaves -1. With a data length of 2, only bytes 44 33 land over the zeros, giving
    // 0x3344.
    const ReplyCase cases[] = {
        {__LINE__, "full reply", DriverCompletion::Success, 36, true, 4, 7, 0x11223344u, 4},
        {__LINE__, "status unwritten", DriverCompletion::Success, 36, false, 4, -1, 0x11223344u, 4},
        {__LINE__, "short reply (header only)", DriverCompletion::Success, 32, true, 4, 7, 0, 4},
        {__LINE__, "reply longer than block", DriverCompletion::Success, 40, true, 4, 7, 0, 4},
        {__LINE__, "data length shorter than sent", DriverCompletion::Success, 36, true, 2, 7, 0x3344u, 2},
        {__LINE__, "data length larger than sent", DriverCompletion::Success, 36, true, 100, 7, 0x11223344u,
         4},
        {__LINE__, "data length of nearly 4 GiB", DriverCompletion::Success, 36, true, 0xFFFFFFF0u, 7,
         0x11223344u, 4},
        {__LINE__, "data length 0", DriverCompletion::Success, 36, true, 0, 7, 0, 0},
        {__LINE__, "buffer overflow", DriverCompletion::BufferOverflow, 36, true, 4, 7, 0, 4},
        {__LINE__, "error status", DriverCompletion::Error, 0, true, 4, -1, 0, 4},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
        // A fresh fake for each row, so the open and call counts at the end belong to this row
        // alone.
        FakeDeviceIo io;
        io.devices.insert(kPath);
        io.driver = [&c](std::vector<std::uint8_t>& b) {
            StoreLe32(b.data() + 4, c.replyLength);
            if (c.writeStatus) StoreLe32(b.data() + 12, 7);
            // Written for all rows. In the 40-byte and overflow rows these bytes do reach the
            // link's block, so an expected 0 there shows that the link refused them.
            StoreLe32(b.data() + 32, 0x11223344u);
            return DriverAnswer{c.completion, c.information};
        };
        CDriverLink link(io.Port(), "modemsim");
        // 4 bytes sent, 4 guard bytes behind them must never change.
        std::uint8_t buffer[8] = {0, 0, 0, 0, 0xBD, 0xBD, 0xBD, 0xBD};
        const int status = link.SendRequest(DRV_CMD_STOP, buffer, 4, 0, TEST_ID_SCROLL, 0, 0);
        EXPECT_EQ(status, c.expectedStatus);
        EXPECT_EQ(LoadLe32(buffer), c.expectedBuffer);
        EXPECT_EQ(LoadLe32(buffer + 4), 0xBDBDBDBDu);

        std::uint32_t length = 4;
        std::unique_ptr<std::uint8_t[]> reply;
        EXPECT_EQ(link.SendRequestEx(DRV_CMD_STOP, length, reply, 0, TEST_ID_SCROLL, 0, 0), c.expectedStatus);
        EXPECT_EQ(length, c.expectedLength);
        if (reply) {
            // Reads exactly the length handed back: the sanitizer catches an
            // allocation shorter than that.
            std::uint8_t got[4] = {};
            std::memcpy(got, reply.get(), length);
            EXPECT_EQ(LoadLe32(got), c.expectedBuffer);
        } else {
            // The table does not fix whether a buffer is allocated when no payload is taken, so
            // null passes, but only for rows that expect zero bytes.
            EXPECT_EQ(c.expectedBuffer, 0u);
        }
        EXPECT_EQ(io.openHandles, 0);
        // One open for each of the two sends. Together with no open handles, this shows that the
        // failing rows close their device too.
        EXPECT_EQ(io.opens, 2);
        EXPECT_EQ(io.calls.size(), 2u);
    }
}

TEST(DriverLinkTest, ADriverThatThrowsStillHasItsDeviceClosed) {
    FakeDeviceIo io;
    io.devices.insert(kPath);
    // The exception starts inside the device call. It must pass through the link to the caller,
    // and the unwinding must destroy the device, which is what lowers openHandles.
    io.driver = [](std::vector<std::uint8_t>&) -> DriverAnswer { throw std::bad_alloc(); };
    CDriverLink link(io.Port(), "modemsim");
    std::uint8_t buffer[4] = {};
    EXPECT_THROW(link.SendRequest(DRV_CMD_STOP, buffer, 4, 0, TEST_ID_SCROLL, 0, 0), std::bad_alloc);
    EXPECT_EQ(io.opens, 1);
    EXPECT_EQ(io.openHandles, 0);
}

TEST(DriverLinkTest, ShortReplyPayloadIsNotCopiedButStatusIs) {
    FakeDeviceIo io;
    io.devices.insert(kPath);
    io.driver = [](std::vector<std::uint8_t>& b) {
        StoreLe32(b.data() + 12, 0);
        return DriverAnswer{DriverCompletion::Success, 32};
    };
    CDriverLink link(io.Port(), "modemsim");
    // Filled with 0xBD and not zero as in ReplyRules, so this also catches a link that clears the
    // buffer when it refuses the payload.
    std::uint8_t buffer[4] = {0xBD, 0xBD, 0xBD, 0xBD};
    EXPECT_EQ(link.SendRequest(DRV_CMD_STOP, buffer, 4, 0, TEST_ID_SCROLL, 0, 0), 0);
    EXPECT_EQ(LoadLe32(buffer), 0xBDBDBDBDu);
    ASSERT_EQ(io.calls.size(), 1u);
    EXPECT_EQ(StatusOf(io.calls[0].block), -1);  // it went out as -1
}

TEST(DriverLinkTest, SendRequestExPassesLengthBackAndAllocates) {
    FakeDeviceIo io;
    io.devices.insert(kPath);
    // Reports the whole block, so the payload is accepted, but gives a data length of 2. The 4
    // bytes sent must therefore shrink to the two written here.
    io.driver = [](std::vector<std::uint8_t>& b) {
        StoreLe32(b.data() + 4, 2);
        StoreLe32(b.data() + 12, 0);
        b[32] = 0x5A;
        b[33] = 0x6B;
        return DriverAnswer{DriverCompletion::Success, static_cast<std::uint32_t>(b.size())};
    };
    CDriverLink link(io.Port(), "modemsim");

    // Null buffer with a length: the block carries zeros, the caller gets a
    // buffer of the reply's length.
    std::uint32_t length = 4;
    std::unique_ptr<std::uint8_t[]> buffer;
    EXPECT_EQ(link.SendRequestEx(DRV_CMD_STOP, length, buffer, 0, TEST_ID_MOVE, 0, 0), 0);
    EXPECT_EQ(length, 2u);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], 0x5A);
    EXPECT_EQ(buffer[1], 0x6B);
    EXPECT_EQ(io.calls[0].block.size(), 36u);
    // The log was taken before the handler wrote 5A 6B, so these zeros are what the link sent for
    // the null buffer.
    EXPECT_EQ(LoadLe32(io.calls[0].block.data() + 32), 0u);

    // A failed call leaves length and buffer as they were.
    io.driver = [](std::vector<std::uint8_t>&) { return DriverAnswer{DriverCompletion::Error, 0}; };
    // The raw pointer is kept to show that the failed call neither replaced nor freed the
    // allocation. This time the buffer passed in is not null, and length matches the two bytes
    // handed back before.
    std::uint8_t* before = buffer.get();
    length = 2;
    EXPECT_EQ(link.SendRequestEx(DRV_CMD_STOP, length, buffer, 0, TEST_ID_MOVE, 0, 0), -1);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(buffer.get(), before);
    EXPECT_EQ(buffer[0], 0x5A);
}

TEST(DriverLinkTest, EveryRequestOpensAndClosesTheDevice) {
    FakeDeviceIo io;
    io.devices.insert(kPath);
    CDriverLink link(io.Port(), "modemsim");
    std::uint8_t buffer[4] = {};
    link.SendRequest(DRV_CMD_START, buffer, 4, 1000, TEST_ID_SCROLL, 0, 0);
    // Checked between the sends, since the totals below would look the same if the first handle
    // stayed open until the second request was done.
    EXPECT_EQ(io.openHandles, 0);
    link.SendRequest(DRV_CMD_STOP, buffer, 4, 0, TEST_ID_SCROLL, 0, 0);
    EXPECT_EQ(io.opens, 2);
    EXPECT_EQ(io.closes, 2);
    EXPECT_EQ(io.calls.size(), 2u);
}

}  // namespace
}  // namespace orvanta
