#pragma once

#include <QIcon>
#include <QList>

// The zone tree's image list: index 0 marks a primary zone (blue "P"), index 1 a secondary zone (green "S").
namespace ZoneImages {

constexpr int PrimaryZone = 0;
constexpr int SecondaryZone = 1;
constexpr int ImageSize = 16;

QList<QIcon> makeImageList();
// The image with a small padlock in its lower right corner: the zone is signed.
QIcon withSignedMark(const QIcon& image);

}  // namespace ZoneImages
