#pragma once
// Which value types hold numbers (whole or not): the grid table's number fields and the number
// reader tell numbers from text by this one list.

namespace NumberInput {

bool isNumberType(int typeId);

}  // namespace NumberInput
