/*
 * Stores a character group as a 256-bit member set plus a negated flag, and keeps distinct groups
 * in a manager whose vector index is the set id. Groups are streamed as fixed-size records. The
 * manager writes a count before them and checks that count against the bytes left before reading
 * any record. Both loaders read into locals or a scratch group first, so a failure leaves a group
 * unchanged and the manager empty.
 */
#include "lang/char_group.h"

#include <string>

#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/stream_io.h"
#include "platform/string_table.h"

namespace quintor {

namespace {

// 32 member bytes, the int32 range count and the negated byte: the least a stored group takes.
constexpr std::int64_t kGroupRecordSize = 32 + 4 + 1;

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TSM_CharGroup

void TSM_CharGroup::Clear() noexcept {
  members_ = {};
  negated_ = false;
}

void TSM_CharGroup::AddRange(std::uint8_t low, std::uint8_t high) noexcept {
  // c is unsigned, so a high of 255 ends the loop instead of wrapping around. A low above high
  // adds nothing. Code 200 sets bit 8 of word 3.
  for (unsigned c = low; c <= high; ++c) members_[c >> 6] |= std::uint64_t{1} << (c & 63);
}

void TSM_CharGroup::AddSet(const std::array<std::uint64_t, 4>& members) noexcept {
  for (std::size_t i = 0; i < members_.size(); ++i) members_[i] |= members[i];
}

bool TSM_CharGroup::IsEmpty() const noexcept {
  return (members_[0] | members_[1] | members_[2] | members_[3]) == 0;
}

bool TSM_CharGroup::Equals(const TSM_CharGroup& other) const noexcept {
  return members_ == other.members_ && negated_ == other.negated_;
}

void TSM_CharGroup::Assign(const TSM_Base* source) {
  if (const auto* group = dynamic_cast<const TSM_CharGroup*>(source)) {
    members_ = group->members_;
    negated_ = group->negated_;
    return;
  }
  TSM_Base::Assign(source);
}

void TSM_CharGroup::SaveToStream(TStream& stream) const {
  std::array<std::uint8_t, 32> bytes{};
  // Byte b carries codes 8b to 8b+7, lowest bit first; code 65 lands in bit 1 of byte 8.
  for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<std::uint8_t>(members_[b / 8] >> (8 * (b % 8)));
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  WriteInt32(stream, 0);  // the range list is never filled
  WriteFlag(stream, negated_);
}

void TSM_CharGroup::LoadFromStream(TStream& stream) {
  std::array<std::uint8_t, 32> bytes{};
  stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  const std::int32_t ranges = ReadInt32(stream);
  // Nothing writes ranges; a count other than 0 is damage, and trusting it could mean a huge read.
  if (ranges != 0) throw EReadError("Character group with an unexpected range count (" + std::to_string(ranges) + ")");
  const bool negated = ReadFlag(stream);
  std::array<std::uint64_t, 4> members{};
  for (std::size_t b = 0; b < bytes.size(); ++b) members[b / 8] |= std::uint64_t{bytes[b]} << (8 * (b % 8));
  // The group is assigned only after every read has succeeded.
  members_ = members;
  negated_ = negated;
}

std::unique_ptr<TSM_Base> TSM_CharGroup::NewInstance() const { return std::make_unique<TSM_CharGroup>(); }

// ---------------------------------------------------------------------------------------------------
// TSM_CharGroupManager

int TSM_CharGroupManager::Add(const TSM_CharGroup& group) {
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    if (groups_[i]->Equals(group)) return static_cast<int>(i);
  }
  // The array grows by 16 slots at a time.
  if (groups_.size() == groups_.capacity()) groups_.reserve(groups_.size() + 16);
  // The group is stored as its own copy, so the caller can reuse its group, as LoadFromStream does
  // with scratch.
  auto copy = std::make_unique<TSM_CharGroup>();
  copy->Assign(&group);
  groups_.push_back(std::move(copy));
  return static_cast<int>(groups_.size()) - 1;
}

const TSM_CharGroup& TSM_CharGroupManager::Get(int id) const {
  if (id < 0 || id >= Count()) throw ECodeMemo(FormatText("Invalid Set ID (%d)", {std::to_string(id)}));
  return *groups_[static_cast<std::size_t>(id)];
}

void TSM_CharGroupManager::Clear() noexcept {
  groups_.clear();
  // shrink_to_fit releases the vector's slots as well as the groups.
  groups_.shrink_to_fit();
}

void TSM_CharGroupManager::SaveToStream(TStream& stream) const {
  WriteInt32(stream, Count());
  for (const auto& group : groups_) group->SaveToStream(stream);
}

void TSM_CharGroupManager::LoadFromStream(TStream& stream) {
  Clear();
  try {
    const std::int32_t count = ReadInt32(stream);
    const std::int64_t room = stream.GetSize() - stream.GetPosition();
    // Each record takes at least 37 bytes, so with 100 bytes left a count of 3 is refused.
    if (count < 0 || count > room / kGroupRecordSize)
      throw EReadError("Character group count out of range (" + std::to_string(count) + ")");
    TSM_CharGroup scratch;
    for (std::int32_t i = 0; i < count; ++i) {
      scratch.LoadFromStream(stream);
      // Add may return an existing id, so a stream with duplicate groups loads fewer groups than
      // its count.
      Add(scratch);
    }
  } catch (...) {
    // Drops whatever was added before the failure.
    Clear();
    throw;
  }
}

std::unique_ptr<TSM_Base> TSM_CharGroupManager::NewInstance() const {
  return std::make_unique<TSM_CharGroupManager>();
}

}  // namespace quintor
