#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

// Cuts the receiving radio's byte stream into XBee API frames and decodes the I/O-sample frame
// with a 16-bit source address (API identifier 0x83) that the meters' radios send. A frame may
// arrive over any number of calls; the decoded fields are those of the last frame.
class clsXBee {
public:
    static constexpr int kIOSampleFrame = 0x83;
    // The byte counters are signed 16-bit: one call takes at most this many bytes of a chunk
    // (a longer chunk ends in a framing error there), and no frame may need more.
    static constexpr qsizetype kMaxChunkBytes = 32767;

    int16_t SourceAddress() const { return sourceAddress_; }
    bool OptionBit0() const { return optionBit0_; }
    int32_t ApiIdentifier() const { return apiIdentifier_; }
    // Sample 1..SampleCount, channel 1..6 (A0..A5); -1 for a channel the frame does not carry.
    int16_t AnalogSample(int16_t sample, int16_t channel) const {
        const size_t index = static_cast<size_t>(sample - 1) * kAnalogChannels + (channel - 1);
        if (sample < 1 || channel < 1 || channel > kAnalogChannels || index >= analog_.size())
            OutOfRange();
        return analog_[index];
    }
    // Sample 1..SampleCount, line 1..9 (D0..D8); a line the frame does not carry reads true.
    bool DigitalSample(int16_t sample, int16_t line) const;
    // The last call completed an I/O-sample frame and the last such frame decoded in full.
    bool FrameComplete() const { return frameComplete_; }
    bool OptionBit1() const { return optionBit1_; }
    // Called for every I/O-sample frame that decodes in full, in arrival order, while the
    // accessors describe that frame; a chunk may complete several.
    using FrameHandler = std::function<void(const clsXBee&)>;
    // True when every byte was consumed without a framing error (after a framing error, true
    // when a frame was completed earlier in the same call). An exception from the handler
    // ends the call; the parser is then waiting for the next start byte.
    bool ParseBytes(const QByteArray& data, const FrameHandler& onIOSample = {});
    int16_t RSSI() const { return rssi_; }
    int16_t SampleCount() const { return sampleCount_; }
    int32_t ReceivedTick() const { return receivedTick_; }
    double ReceivedTime() const { return receivedTime_; }

private:
    static constexpr int kAnalogChannels = 6;
    static constexpr int kDigitalLines = 9;
    [[noreturn]] static void OutOfRange();
    bool DecodeFrame(const FrameHandler& onIOSample);
    bool DecodeIOSample();

    // Framing state: bytes of the current frame so far (start byte included), and the bytes
    // that follow the two length bytes (frame data plus checksum).
    int16_t receivedCount_ = 0;
    int16_t expectedLength_ = 0;
    std::vector<uint8_t> frame_;

    int32_t apiIdentifier_ = 0;
    int16_t sourceAddress_ = 0;
    int16_t rssi_ = 0;
    bool optionBit0_ = false;
    bool optionBit1_ = false;
    int16_t sampleCount_ = 0;
    int storedMask_ = 0;            // the channel mask the sample stores are laid out for
    std::vector<int16_t> analog_;   // sampleCount_ x 6
    std::vector<int32_t> digital_;  // sampleCount_ x 9
    double receivedTime_ = 0;
    int32_t receivedTick_ = 0;
    bool frameComplete_ = false;
};
