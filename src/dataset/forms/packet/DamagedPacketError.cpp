/*
 * Builds the error text for a packet that cannot be read: a fixed damage prefix before the detail,
 * or the unknown-packet text.
 */
#include "dataset/forms/packet/DamagedPacketError.h"

namespace sorvane::forms::packet {

DamagedPacketError::DamagedPacketError(const QString &detail)
    : Error(QStringLiteral("The data packet is damaged: %1").arg(detail))
{
}

QString DamagedPacketError::unknownPacketText()
{
    return QStringLiteral("The file is not a dictionary data packet");
}

} // namespace sorvane::forms::packet
