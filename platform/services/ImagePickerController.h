#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class View;
} // namespace ui

namespace services {

class ImagePickerController;
class PhotoAlbum;

enum class ImagePickerControllerSourceType { photoLibrary = 0, camera = 1, savedPhotosAlbum = 2 };

// The picker's answer: an image, a rectangle or a text under the keys below.
using ImagePickerInfoValue = std::variant<graphics::ImagePtr, graphics::Rect, std::string>;
using ImagePickerInfo = std::map<std::string, ImagePickerInfoValue>;

struct ImagePickerInfoKey {
    static constexpr const char* originalImage = "UIImagePickerControllerOriginalImage";
    static constexpr const char* editedImage = "UIImagePickerControllerEditedImage";
    static constexpr const char* cropRect = "UIImagePickerControllerCropRect";
    static constexpr const char* imageURL = "UIImagePickerControllerImageURL";
};

// The image under `key`, or null when the entry is missing or is not an image.
graphics::ImagePtr imageForKey(const ImagePickerInfo& info, const std::string& key);

// What the picker tells the screen that presented it. The picker never dismisses itself after a pick:
// the delegate does. A delegate that does not handle cancelling gets the platform's behaviour, which
// dismisses the picker.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerController(ImagePickerController& picker, const ImagePickerInfo& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

/*
 * The image picker: a screen listing the photo album's images as a grid of thumbnails.
 *
 * 1. The album's files are listed (newest first) when the view loads; each thumbnail is decoded on a
 *    background thread for its square only, at its pixels, and appears when ready. A file that does
 *    not decode stays grey and cannot be picked.
 * 2. Picking a thumbnail decodes the whole picture off the main thread, at no more pixels than fit the
 *    screen (a photo larger than the screen has more pixels than anything can show of it), its size
 *    in points still the picture's. Without editing, the delegate then gets the original image and
 *    the file's URL. With `allowsEditing`, an editing step shows the image with a square crop that the
 *    user moves with a pan; "Choose" answers with the original, the edited (cropped) image and the
 *    crop rectangle, "Cancel" goes back to the grid.
 * 3. "Cancel" on the grid answers imagePickerControllerDidCancel.
 */
class ImagePickerController : public ui::ViewController {
public:
    static constexpr int columns = 4;
    static constexpr double spacing = 2;

    explicit ImagePickerController(std::shared_ptr<PhotoAlbum> album = nullptr);
    static std::shared_ptr<ImagePickerController> create(std::shared_ptr<PhotoAlbum> album = nullptr);

    static bool isSourceTypeAvailable(ImagePickerControllerSourceType type);

    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allowsEditing) { allowsEditing_ = allowsEditing; }
    ImagePickerControllerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerControllerSourceType type) { sourceType_ = type; }

    // What a user does, for tests and scripts (the buttons on screen do the same).
    std::size_t thumbnailCount() const { return files_.size(); }
    const std::vector<std::filesystem::path>& files() const { return files_; }
    // Thumbnails shown so far (decoding runs in the background).
    std::size_t loadedThumbnailCount() const;
    foundation::Status pickImageAt(std::size_t index);
    void cancel();
    bool isEditing() const { return editing_ != nullptr; }
    // Moves the crop by a pan of (dx, dy) points on screen.
    void moveCrop(double dx, double dy);
    std::optional<graphics::Rect> cropRect() const;
    foundation::Status chooseCrop();
    void cancelEditing();

    void loadView() override;
    void viewDidLoad() override;

private:
    struct EditingStep;

    void loadFiles();
    void layoutGrid();
    void scrollGrid(double dy);
    void showEditing(const std::filesystem::path& file, graphics::ImagePtr image);
    void answer(ImagePickerInfo info);
    void showError(const std::string& message);
    double cropScale() const;
    void layoutCrop();

    std::shared_ptr<PhotoAlbum> album_;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    bool allowsEditing_ = false;
    ImagePickerControllerSourceType sourceType_ = ImagePickerControllerSourceType::photoLibrary;

    std::vector<std::filesystem::path> files_;
    std::vector<std::shared_ptr<ui::Button>> thumbnails_;
    std::shared_ptr<ui::ScrollView> grid_;
    std::shared_ptr<ui::Label> emptyLabel_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> cancelButton_;
    std::shared_ptr<EditingStep> editing_;
    bool picking_ = false;
};

} // namespace services
