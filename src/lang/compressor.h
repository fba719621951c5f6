// The compressor of compiled parser streams. Two stored container formats:
//   "WRZL" + int32 size + KH blocks: a fast LZ77 block coder (4 KB window, 32 KB blocks) with run items;
//   "!HZL" + int32 size + an LZH bit stream: LZSS over a 4 KB ring with adaptive Huffman coding.
// Works on two streams (stream mode, the parser's way) or on two files. Every container is read as
// untrusted bytes: a damaged or cut one raises ECompressorException, and decoding never takes more memory
// than its two fixed I/O buffers and the coder's fixed tables, nor writes more than the declared size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quintor {

class TStream;
class TCompressorIo;

class TCompressor {
 public:
  // Method values. Any value other than cmKH and cmAdvise means LZH.
  static constexpr int cmKH = 1;
  static constexpr int cmAdvise = 2;
  static constexpr int cmLZH = 3;

  static constexpr std::size_t kBlockSize = 32768;        // KH input block
  static constexpr std::size_t kIoBufferSize = 32784;     // a block plus room for a compressed block's overrun
  static constexpr std::int64_t kAdviseMinimum = 98304;   // smaller inputs are not sampled: LZH
  static constexpr std::uint8_t kStoredBlock = 128;       // KH block flags
  static constexpr std::uint8_t kCompressedBlock = 64;

  // Allocates the KH hash table this compressor keeps for its lifetime; raises ECompressorException
  // "CompressorKH : no memory for HASH table" when that fails.
  TCompressor();
  ~TCompressor();
  TCompressor(const TCompressor&) = delete;
  TCompressor& operator=(const TCompressor&) = delete;
  TCompressor(TCompressor&&) = delete;
  TCompressor& operator=(TCompressor&&) = delete;

  // Stream mode: both streams are borrowed (they must outlive the call) and used from their current
  // positions; the input runs from its position to its end.
  void SetInputStream(TStream* stream) noexcept { inputStream_ = stream; }
  [[nodiscard]] TStream* InputStream() const noexcept { return inputStream_; }
  void SetOutputStream(TStream* stream) noexcept { outputStream_ = stream; }
  [[nodiscard]] TStream* OutputStream() const noexcept { return outputStream_; }
  // File mode: the files read and written (the output file is created or truncated).
  void SetInputFile(std::string name) { inputFile_ = std::move(name); }
  [[nodiscard]] const std::string& InputFile() const noexcept { return inputFile_; }
  void SetOutputFile(std::string name) { outputFile_ = std::move(name); }
  [[nodiscard]] const std::string& OutputFile() const noexcept { return outputFile_; }
  void SetStreamMode(bool on) noexcept { streamMode_ = on; }
  [[nodiscard]] bool StreamMode() const noexcept { return streamMode_; }
  void SetMethod(int method) noexcept { method_ = method; }
  [[nodiscard]] int Method() const noexcept { return method_; }
  // Percent: Advise picks KH when its samples compress below this share of their size.
  void SetThreshold(int percent) noexcept { threshold_ = percent; }
  [[nodiscard]] int Threshold() const noexcept { return threshold_; }

  // Both directions raise ECompressorException (ElzhException when the LZH tables cannot be had) with
  // the compressor's own texts; in file mode a partial output file is deleted first, and in stream mode
  // what was written stays.
  // Writes the container of the whole input (method cmAdvise asks Advise first); returns the number of
  // bytes written, header included.
  std::int64_t Compress();
  // Reads one container and writes what it holds; returns the number of bytes written, which is always
  // the size the container declares (anything else raises). In stream mode the input is left right
  // after the container.
  std::int64_t Decompress();
  // True for KH: inputs of kAdviseMinimum bytes or more are judged by KH-compressing two 32 KB samples at
  // a third and two thirds of the input. Smaller inputs answer false and switch Method to cmLZH. The
  // input position is restored.
  bool Advise();

 private:
  using THashTable = std::array<std::uint16_t, 4096>;

  // Sets up the call's two ends (streams, or the opened files) and runs work on them; in file mode a
  // failing work deletes the partial output file.
  std::int64_t Run(const std::function<std::int64_t(TCompressorIo&)>& work);
  std::int64_t CompressWith(TCompressorIo& io, bool kh);
  std::int64_t DecompressFrom(TCompressorIo& io);

  // KH (compress_kh.cpp).
  void CompressKH(TCompressorIo& io, std::int64_t size);
  static void DecompressKH(TCompressorIo& io, std::int64_t size);
  // Compresses n <= kBlockSize bytes into out (kIoBufferSize bytes); returns the block's length: a
  // compressed block, or a stored one when the compressed form would be longer than the input.
  static std::size_t CompressBlockKH(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                     THashTable& hash) noexcept;
  // Expands a block of length bytes into out, which holds capacity bytes; returns the number of bytes
  // produced, or -1 when the block is malformed or would not fit.
  static std::ptrdiff_t ExpandBlockKH(const std::uint8_t* in, std::size_t length, std::uint8_t* out,
                                      std::size_t capacity) noexcept;

  // LZH (compress_lzh.cpp).
  static void CompressLZH(TCompressorIo& io, std::int64_t size);
  static void DecompressLZH(TCompressorIo& io, std::int64_t size);

  TStream* inputStream_ = nullptr;
  TStream* outputStream_ = nullptr;
  std::string inputFile_;
  std::string outputFile_;
  int method_ = cmKH;
  int threshold_ = 40;
  bool streamMode_ = false;
  std::unique_ptr<THashTable> hash_;  // never null
};

// The two ends of one compressor call and its two I/O buffers, as the coders see them. In file mode the
// names are the files' and go into the messages; in stream mode they are empty. Reading and writing
// raise the compressor's errors.
class TCompressorIo {
 public:
  TCompressorIo(TStream& in, TStream& out, std::string inName, std::string outName);

  [[nodiscard]] bool FileMode() const noexcept { return fileMode_; }
  [[nodiscard]] TStream& In() noexcept { return in_; }
  [[nodiscard]] std::uint8_t* InBuffer() noexcept { return inBuffer_.data(); }
  [[nodiscard]] std::uint8_t* OutBuffer() noexcept { return outBuffer_.data(); }
  [[nodiscard]] std::int64_t Written() const noexcept { return written_; }

  // The short-read text of this call, with the suffix that names the coder (" (Compressor/KH)").
  [[nodiscard]] std::string ReadErrorText(std::string_view suffix = {}) const;
  // Exactly count bytes, or ECompressorException with ReadErrorText(suffix).
  void ReadExact(void* buffer, std::size_t count, std::string_view suffix = {});
  // Up to count bytes; fewer only at the end of the input. A failing stream raises ReadErrorText().
  [[nodiscard]] std::size_t ReadSome(void* buffer, std::size_t count);
  // All count bytes, or ECompressorException with the short-write text.
  void Write(const void* buffer, std::size_t count);

 private:
  TStream& in_;
  TStream& out_;
  std::string inName_;
  std::string outName_;
  bool fileMode_;
  std::vector<std::uint8_t> inBuffer_;   // TCompressor::kIoBufferSize bytes
  std::vector<std::uint8_t> outBuffer_;  // TCompressor::kIoBufferSize bytes
  std::int64_t written_ = 0;
};

}  // namespace quintor
