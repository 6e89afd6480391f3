// Resources embedded in the program's own file at build time (see
// tavilo_embed_resources in cmake/TaviloResources.cmake).
//
//   win::TResourceStream stream("MDesktop", "Plemsa");   // EResNotFound when missing
//   stream.SaveToFile("C:\\Tavilo\\Tavilo.zip");          // EFCreateError when it cannot
//
// Names and types are stored upper-cased and looked up ignoring the case of A-Z, so
// tables may spell them in mixed case.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace win {

// The bytes of the resource of that name and type, or nullopt when the program
// carries none.
std::optional<std::string_view> FindResource(std::string_view name, std::string_view type);

// "Resource <name> not found".
class EResNotFound : public std::runtime_error {
  public:
    explicit EResNotFound(std::string_view name);
};

// "Cannot create file "<path>"": a file that could not be created or written.
class EFCreateError : public std::runtime_error {
  public:
    explicit EFCreateError(std::string_view path);
};

// One resource opened as a stream.
class TResourceStream {
  public:
    // Raises EResNotFound when the program carries no such resource.
    TResourceStream(std::string_view name, std::string_view type);

    std::string_view data() const { return data_; }
    std::size_t size() const { return data_.size(); }

    // Creates or overwrites the file with the resource's bytes through the files
    // layer (a read-only or locked file is not overwritten); raises EFCreateError.
    void SaveToFile(std::string_view path) const;

  private:
    std::string_view data_;
};

}  // namespace win
