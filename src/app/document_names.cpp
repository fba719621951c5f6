/*
 * Builds the names of a document's files with std::filesystem and POSIX stat. CanonicalFileName
 * works only on the spelling and never touches the disk. BackupNameFor probes the disk with lstat
 * until a name is free. FileIdentity follows links to the file itself.
 */
#include "app/document_names.h"

#include <sys/stat.h>

#include <filesystem>

namespace quintor {

namespace {

bool NameTaken(const std::string& name) {
  struct stat info {};
  // lstat does not follow links, so a link counts as taken even when its target is gone.
  return ::lstat(name.c_str(), &info) == 0;  // a dangling link still holds the name
}

}  // namespace

std::string CanonicalFileName(const std::string& name) {
  if (name.empty()) return {};
  std::filesystem::path path(name);
  if (path.is_relative()) path = std::filesystem::current_path() / path;
  std::string normal = path.lexically_normal().string();
  // lexically_normal keeps a trailing separator ("/a/b/" stays a folder spelling); one name per file.
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::string BackupNameFor(const std::string& file) {
  const std::size_t slash = file.find_last_of('/');
  const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = file.find_last_of('.');
  // A dot in a folder name, or at the start of the base name, is no extension: "/home/u.v/notes"
  // gives "/home/u.v/notes.~".
  if (dot == std::string::npos || dot <= baseStart) dot = file.size();
  const std::string stem = file.substr(0, dot);
  const std::string extension = dot < file.size() ? ".~" + file.substr(dot + 1) : std::string(".~");
  std::string underscores;
  while (NameTaken(stem + underscores + extension)) underscores += '_';
  return stem + underscores + extension;
}

std::optional<TFileIdentity> FileIdentity(const std::string& name) {
  struct stat info {};
  if (name.empty() || ::stat(name.c_str(), &info) != 0) return std::nullopt;
  return TFileIdentity{info.st_dev, info.st_ino};
}

}  // namespace quintor
