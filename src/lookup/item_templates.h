// The inventory forms: the inventory card 801 ("Inventory", with the item's picture) and the
// browse form 805 ("FIND INVENTORY"). The two share their control ids.
#pragma once

#include "platform/ui/dialog_template.h"

namespace orvo {

namespace itemform {
inline constexpr int kNumber = 1101;
inline constexpr int kDescription = 1102;
inline constexpr int kSku1 = 1103;  // SKU 1-4: 1103-1106
inline constexpr int kCost = 1107;
inline constexpr int kTrade = 1108;
inline constexpr int kPrice = 1109;
inline constexpr int kOrderCode = 1110;
inline constexpr int kOnOrder = 1111;
inline constexpr int kOrderQuantity = 1112;
inline constexpr int kMinimumOrder = 1113;
inline constexpr int kRestockLevel = 1114;
inline constexpr int kTax = 1115;
inline constexpr int kInStock = 1116;
inline constexpr int kDateAdded = 1117;
inline constexpr int kCategory = 1118;
inline constexpr int kNotes = 1119;
inline constexpr int kDelivery = 1120;
inline constexpr int kWeight = 1121;
inline constexpr int kCommitted = 1122;
inline constexpr int kDeliveryLead = 1123;
inline constexpr int kLabels = 1124;
inline constexpr int kSor = 1125;
inline constexpr int kNext = 2400;
inline constexpr int kPicture = 2401;  // painted: the 48 x 48 picture square
}  // namespace itemform

// The picture square in the card's client area, in pixels.
inline constexpr int kPictureLeft = 18, kPictureTop = 17, kPictureSide = 48;

const DialogTemplate& InventoryCardTemplate();    // 801
const DialogTemplate& InventoryBrowseTemplate();  // 805

}  // namespace orvo
