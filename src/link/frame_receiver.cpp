/*
 * Parses the byte stream one byte at a time with a state machine that persists across deliveries.
 * The machine waits for two sync bytes, then a type byte and a code byte, and the code byte fixes
 * the frame length; it then collects bytes up to that length. FrameComplete compares the frame's
 * trailing two-byte checksum with one computed over the body, and hands the frame to the handler
 * only when they match. In either case the machine goes back to waiting for the first sync byte.
 */
#include "link/frame_receiver.h"

namespace quorvel {

void FrameReceiver::scComAfterReceive(TscBaseIO* /*Com*/, const uint8_t* Buffer, uint32_t Received,
                                      const LocalDateTime& receivedAt) {
    // While the link is closed, bytes are dropped without touching the parse state; a frame left
    // partial stays until Reset clears it.
    if (!link_.Connected) return;
    for (uint32_t i = 0; i < Received; ++i) {
        const uint8_t b = Buffer[i];
        switch (rxState_) {
            case ReceiverState::WaitSync1:
                if (b == kSyncByte) {
                    frameBuffer_[0] = b;
                    rxState_ = ReceiverState::WaitSync2;
                }
                break;
            case ReceiverState::WaitSync2:
                if (b == kSyncByte) {
                    frameBuffer_[1] = b;
                    rxState_ = ReceiverState::WaitType;
                } else {
                    rxState_ = ReceiverState::WaitSync1;
                }
                break;
            case ReceiverState::WaitType:
                // A third 0xFF is not taken as a new first sync byte.
                if (b == kTypeRead || b == kTypeWrite) {
                    frameBuffer_[2] = b;
                    framePos_ = 3;
                    rxState_ = ReceiverState::WaitCode;
                } else {
                    rxState_ = ReceiverState::WaitSync1;
                }
                break;
            case ReceiverState::WaitCode:
                frameBuffer_[3] = b;
                framePos_ = 4;
                // The length counts the whole frame, including the four header bytes and the
                // checksum, because framePos_ already stands at 4 when it is compared with this
                // value.
                frameLength_ = static_cast<uint32_t>(ReceivedFrameLength(b));
                rxState_ = ReceiverState::Collect;
                break;
            case ReceiverState::Collect:
                frameBuffer_[framePos_++] = b;
                if (framePos_ == frameLength_) {
                    try {
                        FrameComplete(receivedAt);
                    } catch (...) {
                        // A failing handler costs the rest of this delivery, never the
                        // receiver's consistency.
                        rxState_ = ReceiverState::WaitSync1;
                        return;
                    }
                }
                break;
        }
    }
}

void FrameReceiver::FrameComplete(const LocalDateTime& receivedAt) {
    // The last two collected bytes are the checksum, high byte first; for example, a 10-byte frame
    // has an 8-byte body, with the checksum at indexes 8 and 9.
    const auto bodyLength = static_cast<uint16_t>(framePos_ - 2);
    const uint16_t computed = ComputeCrc(frameBuffer_, bodyLength);
    const auto received =
        static_cast<uint16_t>(frameBuffer_[bodyLength] << 8 | frameBuffer_[bodyLength + 1]);
    if (computed == received) {
        // The handler runs before the counters and the state reset; if it throws, the catch in
        // scComAfterReceive resets the state, and the frame is counted in neither RxFrames nor
        // RateFrames.
        handler_.ProcessFrame(frameBuffer_, framePos_, receivedAt);
        ++link_.Stats.RateFrames;
        rxState_ = ReceiverState::WaitSync1;
        ++link_.Stats.RxFrames;
    } else {
        rxState_ = ReceiverState::WaitSync1;
        ++link_.Stats.ErrorFrames;
    }
}

}  // namespace quorvel
