/*
 * Works out the main window's caption by string handling alone. WindowTitle joins a bracketed
 * browser part, a bracketed editor part and the program name. BFType and EFType choose how each
 * file name shows, and both parts read the browser's file through BrowserFileName.
 */
#include "app/window_title.h"

#include <filesystem>


namespace quintor {

namespace {

namespace fs = std::filesystem;

std::string NameWithoutFolder(const std::string& file) {
  const std::string::size_type slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Keeps the trailing slash, so "/a/b.html" gives "/a/". A name with no slash gives an empty
// folder.
std::string FolderOf(const std::string& file) {
  const std::string::size_type slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// `file` as seen from `folder`; with no folder to start from, or when no relative way exists, the name
// stays as it was.
std::string RelativeTo(const std::string& folder, const std::string& file) {
  if (folder.empty() || file.empty()) return file;
  // Both sides are normalized first. An empty result, as for paths with no common root, keeps the
  // name as it was.
  const fs::path relative = fs::path(file).lexically_normal().lexically_relative(fs::path(folder).lexically_normal());
  return relative.empty() ? file : relative.generic_string();
}

std::string FullPath(const std::string& file) {
  if (file.empty()) return file;
  return fs::path(file).lexically_normal().generic_string();
}

std::string BrowserText(const TTitleSettings& settings, const TTitleInputs& inputs) {
  // A location that is not a file URL gives an empty name, so cases 2 to 4 then show empty
  // brackets.
  const auto file = [&] { return FullPath(BrowserFileName(inputs.BrowserLocation)); };
  switch (settings.BFType) {
    case 1:
      return inputs.BrowserLocation;
    case 2:
      return file();
    case 3: {
      const std::string name = file();
      // With no document open there is no folder to start from, so only the bare name shows.
      if (!inputs.EditorFileName) return NameWithoutFolder(name);
      return RelativeTo(FolderOf(*inputs.EditorFileName), name);
    }
    case 4:
      return NameWithoutFolder(file());
    default:
      return inputs.BrowserTitle;
  }
}

std::string EditorText(const TTitleSettings& settings, const TTitleInputs& inputs) {
  // Dereferenced without a check, because WindowTitle calls this only when an editor file name is
  // present.
  const std::string& name = *inputs.EditorFileName;
  switch (settings.EFType) {
    case 1:
      // When the browser shows no local file the folder is empty, and RelativeTo then returns the
      // full name.
      return RelativeTo(FolderOf(FullPath(BrowserFileName(inputs.BrowserLocation))), name);
    case 2:
      return NameWithoutFolder(name);
    default:
      return name;
  }
}

}  // namespace

std::string BrowserFileName(std::string_view url) {
  static constexpr std::string_view kPrefix = "file:///";
  if (url.substr(0, kPrefix.size()) != kPrefix) return {};
  // The path keeps its leading slash: on this system that is what makes it a full name.
  std::string name(url.substr(kPrefix.size() - 1));
  for (std::string::size_type at = name.find("%20"); at != std::string::npos; at = name.find("%20", at + 1))
    name.replace(at, 3, " ");
  // The name is cut at "#" first, then at "?". For example "/a b.html?x#y" becomes "/a b.html?x",
  // then "/a b.html".
  if (const std::string::size_type hash = name.find('#'); hash != std::string::npos) name.resize(hash);
  if (const std::string::size_type query = name.find('?'); query != std::string::npos) name.resize(query);
  return name;
}

std::string WindowTitle(const TTitleSettings& settings, const TTitleInputs& inputs) {
  std::string text;
  if (settings.BFVisible && inputs.BrowserHoldsDocument) text = "[" + BrowserText(settings, inputs) + "]";
  if (settings.EFVisible && inputs.EditorFileName) {
    const std::string editor = "[" + EditorText(settings, inputs) + "]";
    // FFBrowser puts the browser part first, as in "[a.html] - [b.html]"; otherwise the editor
    // part leads.
    if (text.empty())
      text = editor;
    else
      text = settings.FFBrowser ? text + " - " + editor : editor + " - " + text;
  }
  if (settings.PNVisible) {
    std::string name = inputs.ProgramName;
    if (settings.PNIncludeVersion) name += " v" + inputs.Version;
    if (text.empty())
      text = name;
    else
      text = settings.PNFirst ? name + " - " + text : text + " - " + name;
  }
  // With every part hidden, the caption falls back to the bare program name.
  return text.empty() ? inputs.ProgramName : text;
}

}  // namespace quintor
