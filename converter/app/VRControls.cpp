/*
 * Converts the tag between UTF-16 storage and QString for the property.
 */
#include "app/VRControls.h"

namespace tavilo {

QString VRTagged::vrTagText() const {
    return QString::fromStdU16String(vrTag_);
}

void VRTagged::setVrTagText(const QString& tag) {
    vrTag_ = tag.toStdU16String();
}

}  // namespace tavilo
