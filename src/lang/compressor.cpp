// The compressor's frame: opening streams or files, the container header, Advise, and the I/O errors.
// The two coders live in compress_kh.cpp and compress_lzh.cpp.
#include "lang/compressor.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace quintor {

namespace {

constexpr std::uint8_t kMagicKH[4] = {'W', 'R', 'Z', 'L'};
constexpr std::uint8_t kMagicLZH[4] = {'!', 'H', 'Z', 'L'};
constexpr std::size_t kHeaderSize = 8;

// The compressor's messages are kept exactly as users and scripts have always seen them, misspellings
// included. A text ending in a colon is followed by the file's name in file mode.
constexpr std::string_view kNoIoBuffers = "Compressor (de)compression : Failed to get memory for I/O buffers !";
constexpr std::string_view kNoStreamSize = "Compressor compression : Failed to obtain the size of the input stream !";
constexpr std::string_view kNoFileSize = "Compressor compression : Failed to obtain the size of : ";
constexpr std::string_view kBadInputStream = "Compressor (de)compression : Failed to initialize input stream !";
constexpr std::string_view kBadOutputStream = "Compressor (de)compression : Failed to initialize output stream !";
constexpr std::string_view kNoInputFile = "Compressor (de)compression : Failed to open input file : ";
constexpr std::string_view kNoOutputFile = "Compressor (de)compression : Failed to open output file : ";
constexpr std::string_view kStreamWrite = "Compressor : Error writing to output stream !";
constexpr std::string_view kFileWrite = "Compressor : Error writing to output file : ";
constexpr std::string_view kStreamRead = "Compressor : Error reading from input stream !";
constexpr std::string_view kFileRead = "Compressor : Error reading from input file : ";
constexpr std::string_view kStreamNoHeader = "Compressor decompression : input stream contains no valid header !";
constexpr std::string_view kFileNoHeader = " : Compressor decompression : this file has no valid header !";
constexpr std::string_view kNoHashTable = "CompressorKH : no memory for HASH table";
constexpr std::string_view kAdviseNoBuffers = "Compressor advise : Error getting I/O buffers";
constexpr std::string_view kAdviseNoStreamSize = "Compressor advise : can not get size of inputstream !";
constexpr std::string_view kAdviseNoFileSize = "Compressor advise : can not get the size of : ";
constexpr std::string_view kAdviseBadStream = "Compressor edvise : can not initialize the input stream!";
constexpr std::string_view kAdviseNoFile = "Compressor advise : can open input file : ";
constexpr std::string_view kAdviseStreamRead = "Compressor advise : input stream read error !";
constexpr std::string_view kAdviseFileRead = "Compressor advise : read error on input file : ";

[[noreturn]] void Fail(std::string_view text, std::string_view name = {}) {
  throw ECompressorException(std::string(text) + std::string(name));
}

// The number of bytes from the stream's position to its end (none when it lies past the end).
std::int64_t Remaining(TStream& stream) {
  const std::int64_t position = stream.GetPosition();
  const std::int64_t size = stream.GetSize();
  return size > position ? size - position : 0;
}

std::unique_ptr<TFileStream> OpenInputFile(const std::string& name, std::string_view error) {
  try {
    return std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyWrite);
  } catch (const EStreamError&) {
    Fail(error, name);
  }
}

// Reads count bytes at offset, reading on through short reads; true when all arrived.
bool ReadAt(TStream& stream, std::int64_t offset, std::uint8_t* buffer, std::size_t count) {
  stream.SetPosition(offset);
  std::size_t done = 0;
  while (done < count) {
    const std::int64_t n = stream.Read(buffer + done, static_cast<std::int64_t>(count - done));
    if (n <= 0 || static_cast<std::size_t>(n) > count - done) break;
    done += static_cast<std::size_t>(n);
  }
  return done == count;
}

}  // namespace

// ---- TCompressorIo

TCompressorIo::TCompressorIo(TStream& in, TStream& out, std::string inName, std::string outName)
    : in_(in), out_(out), inName_(std::move(inName)), outName_(std::move(outName)), fileMode_(!inName_.empty()) {
  try {
    inBuffer_.resize(TCompressor::kIoBufferSize);
    outBuffer_.resize(TCompressor::kIoBufferSize);
  } catch (const std::bad_alloc&) {
    Fail(kNoIoBuffers);
  }
}

std::string TCompressorIo::ReadErrorText(std::string_view suffix) const {
  std::string text = fileMode_ ? std::string(kFileRead) + inName_ : std::string(kStreamRead);
  text += suffix;
  return text;
}

std::size_t TCompressorIo::ReadSome(void* buffer, std::size_t count) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  try {
    while (done < count) {
      const std::int64_t n = in_.Read(bytes + done, static_cast<std::int64_t>(count - done));
      if (n <= 0) break;
      if (static_cast<std::size_t>(n) > count - done) Fail(ReadErrorText());  // a broken stream
      done += static_cast<std::size_t>(n);
    }
  } catch (const EStreamError&) {
    Fail(ReadErrorText());
  }
  return done;
}

void TCompressorIo::ReadExact(void* buffer, std::size_t count, std::string_view suffix) {
  if (ReadSome(buffer, count) != count) throw ECompressorException(ReadErrorText(suffix));
}

void TCompressorIo::Write(const void* buffer, std::size_t count) {
  if (count == 0) return;
  std::int64_t n = -1;
  try {
    n = out_.Write(buffer, static_cast<std::int64_t>(count));
  } catch (const EStreamError&) {
    n = -1;  // reported below as the short write it is
  } catch (const std::bad_alloc&) {
    n = -1;
  }
  if (n != static_cast<std::int64_t>(count)) {
    if (fileMode_) Fail(kFileWrite, outName_);
    Fail(kStreamWrite);
  }
  written_ += n;
}

// ---- TCompressor

TCompressor::TCompressor() {
  try {
    hash_ = std::make_unique<THashTable>();
  } catch (const std::bad_alloc&) {
    Fail(kNoHashTable);
  }
}

TCompressor::~TCompressor() = default;

std::int64_t TCompressor::Compress() {
  const bool kh = method_ == cmKH || (method_ == cmAdvise && Advise());
  return Run([this, kh](TCompressorIo& io) { return CompressWith(io, kh); });
}

std::int64_t TCompressor::Decompress() {
  return Run([this](TCompressorIo& io) { return DecompressFrom(io); });
}

std::int64_t TCompressor::Run(const std::function<std::int64_t(TCompressorIo&)>& work) {
  if (streamMode_) {
    if (inputStream_ == nullptr) Fail(kBadInputStream);
    // Writing into the stream being read would overwrite input before it is read.
    if (outputStream_ == nullptr || outputStream_ == inputStream_) Fail(kBadOutputStream);
    TCompressorIo io(*inputStream_, *outputStream_, {}, {});
    return work(io);
  }

  std::unique_ptr<TFileStream> in = OpenInputFile(inputFile_, kNoInputFile);
  // Creating the output truncates it: when it is the input file, that would destroy the input.
  std::error_code sameError;
  if (std::filesystem::equivalent(inputFile_, outputFile_, sameError)) Fail(kNoOutputFile, outputFile_);
  std::unique_ptr<TFileStream> out;
  try {
    out = std::make_unique<TFileStream>(outputFile_, fmCreate);
  } catch (const EStreamError&) {
    Fail(kNoOutputFile, outputFile_);
  }
  try {
    TCompressorIo io(*in, *out, inputFile_, outputFile_);
    return work(io);
  } catch (...) {
    // A partial output file is worse than none. Only a regular file is ours to delete; a failing
    // removal leaves the file, and the error that caused it is still the one reported.
    out.reset();
    std::error_code removeError;
    if (std::filesystem::is_regular_file(outputFile_, removeError)) std::filesystem::remove(outputFile_, removeError);
    throw;
  }
}

std::int64_t TCompressor::CompressWith(TCompressorIo& io, bool kh) {
  std::int64_t size = 0;
  try {
    size = Remaining(io.In());
  } catch (const EStreamError&) {
    if (io.FileMode()) Fail(kNoFileSize, inputFile_);
    Fail(kNoStreamSize);
  }
  // The container stores the size in 32 bits; a larger input has no size it could be stored with.
  if (size > std::numeric_limits<std::int32_t>::max()) {
    if (io.FileMode()) Fail(kNoFileSize, inputFile_);
    Fail(kNoStreamSize);
  }

  std::uint8_t header[kHeaderSize];
  std::memcpy(header, kh ? kMagicKH : kMagicLZH, 4);
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(size) >> (8 * i));
  io.Write(header, kHeaderSize);
  if (kh) {
    CompressKH(io, size);
  } else {
    CompressLZH(io, size);
  }
  return io.Written();
}

std::int64_t TCompressor::DecompressFrom(TCompressorIo& io) {
  std::uint8_t magic[4];
  const bool complete = io.ReadSome(magic, 4) == 4;
  const bool kh = complete && std::memcmp(magic, kMagicKH, 4) == 0;
  const bool lzh = complete && std::memcmp(magic, kMagicLZH, 4) == 0;
  if (!kh && !lzh) {
    if (io.FileMode()) Fail(inputFile_, kFileNoHeader);
    Fail(kStreamNoHeader);
  }
  std::uint8_t sizeBytes[4];
  io.ReadExact(sizeBytes, 4);
  std::uint32_t raw = 0;
  for (int i = 0; i < 4; ++i) raw |= static_cast<std::uint32_t>(sizeBytes[i]) << (8 * i);
  const auto size = static_cast<std::int32_t>(raw);
  if (kh) {
    DecompressKH(io, size);
  } else {
    DecompressLZH(io, size);
  }
  return io.Written();
}

bool TCompressor::Advise() {
  std::unique_ptr<TFileStream> file;
  TStream* in = inputStream_;
  if (streamMode_) {
    if (in == nullptr) Fail(kAdviseBadStream);
  } else {
    file = OpenInputFile(inputFile_, kAdviseNoFile);
    in = file.get();
  }
  auto fail = [this](std::string_view streamText, std::string_view fileText) {
    if (streamMode_) Fail(streamText);
    Fail(fileText, inputFile_);
  };

  std::int64_t start = 0;
  std::int64_t size = 0;
  try {
    start = in->GetPosition();
    size = Remaining(*in);
  } catch (const EStreamError&) {
    fail(kAdviseNoStreamSize, kAdviseNoFileSize);
  }
  if (size < kAdviseMinimum) {
    method_ = cmLZH;
    return false;
  }

  std::vector<std::uint8_t> sample;
  std::vector<std::uint8_t> packed;
  try {
    sample.resize(kIoBufferSize);
    packed.resize(kIoBufferSize);
  } catch (const std::bad_alloc&) {
    Fail(kAdviseNoBuffers);
  }
  constexpr auto kBlock = static_cast<std::int64_t>(kBlockSize);
  const std::int64_t offsets[2] = {size / 3 / kBlock * kBlock, size * 2 / 3 / kBlock * kBlock};
  std::int64_t packedTotal = 0;
  bool read = true;
  try {
    for (const std::int64_t offset : offsets) {
      read = read && ReadAt(*in, start + offset, sample.data(), kBlockSize);
      if (read) packedTotal += static_cast<std::int64_t>(CompressBlockKH(sample.data(), kBlockSize, packed.data(), *hash_));
    }
    in->SetPosition(start);
  } catch (const EStreamError&) {
    read = false;
  }
  if (!read) {
    if (streamMode_) {
      // Best effort: the read error is the one to report, whether or not the stream can go back.
      try {
        in->SetPosition(start);
      } catch (const EStreamError&) {
      }
    }
    fail(kAdviseStreamRead, kAdviseFileRead);
  }
  return packedTotal * 100 < static_cast<std::int64_t>(threshold_) * 2 * kBlock;
}

}  // namespace quintor
