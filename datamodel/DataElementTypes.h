// DataElementTypes: the codes of a data element (value types, modes, status flags, control types, block
// kinds).
#pragma once

#include <cstdint>

namespace datamodel {

// Value type code of an element: how its value is held and coded in the DPV1 data.
enum ValueTypeCode : int32_t {
    vtRecord = 0,
    vtByteArray = 1,
    vtUnsigned8 = 2,
    vtUnsigned16 = 3,
    vtUnsigned24 = 4,
    vtInteger16 = 5,
    vtInteger24 = 6,
    vtInteger32 = 7,
    vtFloat = 8,
    vtDouble = 9,
    vtBoolean = 10,
    vtDate = 11,
    vtTimeOfDay = 12,
    vtTimeDifference = 13,
    vtString = 14,
    vtDecimal = 15,
    vtUnsigned32 = 16,
};

// Element mode bits. The tables combine them as 0, 1, 144 (the add-parameter default), 145, 147 and 151.
enum ElementModeBits : int32_t {
    emUpload = 0x1,
    emDownload = 0x2,
    emDeviceCommand = 0x4,
    emDataSetMember = 0x10,
    emDefault = 144, // what a new element gets from the add-parameter operation
};

// Bits and groups of the element's flag word.
enum StatusFlagBits : int32_t {
    sfLocked = 0x1,
    sfDynamic = 0x2,
    sfChanged = 0x4,
    sfRuntime = 0x8, // set by the runtime, cleared by every processed transaction response
    sfMarkedRead = 0x10,
    sfMarkedWrite = 0x20, // edited in a view
    sfInputErrorMask = 0xF000,
    sfNotNumeric = 0x2000,
    sfOutOfRange = 0x4000,
    sfTextTooLong = 0x5000,
    sfCharNotAllowed = 0x6000,
    sfCommErrorMask = 0xF0000,
    sfTransErrorMask = 0xF00000,
    sfErrorCodesMask = 0xFFF000, // input, communication and transaction error codes together
    sfFailedMask = 0xFF0000,     // any bit here means the last transaction failed for the element
    sfValid = 0x01000000,
    sfOptional = 0x02000000,
    sfProtectedGroup = 0x0F000000, // hidden from reads of the flag word and kept by writes
    sfPersistedMask = 0x0F000008,  // the part of the flag word stored with the project
};

// Kind of parameter control a view shows for an element.
enum ControlTypeCode : int32_t {
    ctNone = 0,
    ctSingleValue = 1,
    ctBooleanValue = 2,
    ctValueList = 3,
    ctBitList = 4,
    ctDeviceCommand = 5,
};

// Block kind of an element; its DPV1 slot follows from it.
enum ProfibusBlockFlags : int32_t {
    pbfNoneBlock = -1,
    pbfDeviceDirectory = 0,
    pbfPhysicalBlock = 1,
    pbfTransducerBlock = 2,
    pbfFunctionAIBlock = 3,
    pbfFunctionTOTBlock = 4,
};

// Unit codes the element itself gives a meaning to.
enum ElementUnitCode : int16_t {
    eucNoUnit = 0,
    eucUnknown = 1998, // never converted from or to
};

// The write-locking value that allows downloading elements with extended access.
constexpr int32_t WriteLockingExtendedAccess = 52417;

} // namespace datamodel
